# The terminal painter and the graphics encoders: time and bytes per screen.
orma_bench(bench_display display_bench.cpp)
target_link_libraries(bench_display PRIVATE orma_paint orma_display orma_png)
