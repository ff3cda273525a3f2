# The screen model as terminal bytes, pure functions with no I/O: the cell painter, the graphics
# encoders, the graphics query and its replies, and the paint of a whole frame.
add_library(orma_paint STATIC
  frame.cpp
  frame.hpp
  graphics_braille.cpp
  graphics_braille.hpp
  graphics_kitty.cpp
  graphics_kitty.hpp
  graphics_protocol.cpp
  graphics_protocol.hpp
  graphics_sixel.cpp
  graphics_sixel.hpp
  painter.cpp
  painter.hpp)
orma_options(orma_paint)
target_link_libraries(orma_paint PUBLIC orma_display PRIVATE orma_png)
