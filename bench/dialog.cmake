# A whole scripted run in stream mode, in process, and the first paint of each fixed screen.
orma_bench(bench_dialog dialog_bench.cpp)
target_link_libraries(bench_dialog PRIVATE orma_dialog orma_paint)
target_compile_definitions(bench_dialog PRIVATE ORMA_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
