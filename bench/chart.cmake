orma_bench(bench_chart chart_bench.cpp)
target_link_libraries(bench_chart PRIVATE orma_chart orma_dialog)
