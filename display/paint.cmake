# The screen model as terminal bytes, pure functions with no I/O: the cell painter, the graphics
# encoders and the scaling of the picture, the terminal query and its replies, the paint of a
# whole frame, and the terminal's character set.
add_library(orma_paint STATIC
  frame.cpp
  frame.hpp
  graphics_braille.cpp
  graphics_braille.hpp
  graphics_kitty.cpp
  graphics_kitty.hpp
  graphics_protocol.cpp
  graphics_protocol.hpp
  graphics_scale.cpp
  graphics_scale.hpp
  graphics_sixel.cpp
  graphics_sixel.hpp
  painter.cpp
  painter.hpp
  terminal_charset.cpp
  terminal_charset.hpp)
orma_options(orma_paint)
target_link_libraries(orma_paint PUBLIC orma_display PRIVATE orma_png)
