# `orma table` of 14 materials x 10,000 thicknesses to CSV: the calculation alone, with the
# ratings, the table written in process, and the program itself.
orma_bench(bench_table table_bench.cpp)
target_link_libraries(bench_table PRIVATE orma_cli)
target_compile_definitions(bench_table PRIVATE ORMA_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}"
                                               ORMA_BINARY="$<TARGET_FILE:orma>")
add_dependencies(bench_table orma)
