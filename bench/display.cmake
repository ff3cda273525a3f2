# The terminal painter and the graphics encoders: time and bytes per screen.
orma_bench(bench_display display_bench.cpp)
target_link_libraries(bench_display PRIVATE orma_paint orma_display orma_png)
# libsixel, where it is installed, as the measure of the program's own sixel encoder.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(SIXEL QUIET IMPORTED_TARGET libsixel)
endif()
if(SIXEL_FOUND)
  target_link_libraries(bench_display PRIVATE PkgConfig::SIXEL)
  target_compile_definitions(bench_display PRIVATE ORMA_BENCH_LIBSIXEL)
endif()
