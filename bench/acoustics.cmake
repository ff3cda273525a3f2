# The frequency response and the normative fit of one wall.
orma_bench(bench_acoustics acoustics_wall.cpp)
target_link_libraries(bench_acoustics PRIVATE orma_acoustics)
