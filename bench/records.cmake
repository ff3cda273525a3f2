# The record engine: number editing, record formatting and field reading.
orma_bench(bench_records records_editing.cpp)
target_link_libraries(bench_records PRIVATE orma_records)
