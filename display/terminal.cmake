# The terminal the screen model is shown in: painter, graphics encoders, session, stream mode.
add_library(orma_terminal STATIC
  graphics_braille.cpp
  graphics_braille.hpp
  graphics_kitty.cpp
  graphics_kitty.hpp
  graphics_protocol.cpp
  graphics_protocol.hpp
  graphics_sixel.cpp
  graphics_sixel.hpp
  painter.cpp
  painter.hpp
  stream.cpp
  terminal.cpp
  terminal.hpp)
orma_options(orma_terminal)
target_link_libraries(orma_terminal PUBLIC orma_display PRIVATE orma_png PkgConfig::SIXEL)
