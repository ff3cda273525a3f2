# The screen model as terminal bytes: the cell painter, the graphics encoders and replies, and
# the paint of a whole frame.
orma_test(orma_paint_tests charset_test.cpp frame_test.cpp graphics_test.cpp mini_terminal.hpp
          painter_test.cpp scale_test.cpp)
target_link_libraries(orma_paint_tests PRIVATE orma_paint orma_png PNG::PNG)
