# The screen model and its font; the PNG form of the picture is native only (libpng).
orma_test(orma_display_tests display_facility_test.cpp font_test.cpp screen_pixels_test.cpp)
target_link_libraries(orma_display_tests PRIVATE orma_display)
if(NOT EMSCRIPTEN)
  target_sources(orma_display_tests PRIVATE png_test.cpp)
  target_link_libraries(orma_display_tests PRIVATE orma_png)
endif()
