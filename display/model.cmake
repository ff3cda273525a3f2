# The screen model with its 8 x 16 font, and the PNG form of the graphics picture.

# The font is made at build time from a PC screen font with a Unicode table (PSF, gzip or not).
set(ORMA_SCREEN_FONT "/usr/share/consolefonts/FullCyrSlav-VGA16.psf.gz" CACHE FILEPATH
    "8 x 16 PSF screen font the graphics-mode glyphs are taken from")
if(NOT EXISTS "${ORMA_SCREEN_FONT}")
  message(FATAL_ERROR "Screen font ${ORMA_SCREEN_FONT} not found (Debian package "
                      "console-setup-linux); set ORMA_SCREEN_FONT to an 8 x 16 PSF font.")
endif()

# The converter runs where the build runs: in the browser build it is the native one given.
if(EMSCRIPTEN)
  set(orma_font_converter ${ORMA_PSF2FONT})
else()
  find_package(ZLIB REQUIRED)
  add_executable(orma_psf2font ${PROJECT_SOURCE_DIR}/tools/psf2font.cpp)
  orma_options(orma_psf2font)
  target_link_libraries(orma_psf2font PRIVATE ZLIB::ZLIB)
  set(orma_font_converter orma_psf2font)
endif()

set(ORMA_FONT_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/font8x16.cpp)
add_custom_command(
  OUTPUT ${ORMA_FONT_SOURCE}
  COMMAND ${orma_font_converter} ${ORMA_SCREEN_FONT} ${ORMA_FONT_SOURCE}
  DEPENDS ${orma_font_converter} ${ORMA_SCREEN_FONT}
  COMMENT "Converting the screen font to code page 866 glyphs"
  VERBATIM)

add_library(orma_display STATIC
  display_facility.cpp
  display_facility.hpp
  font.hpp
  screen.hpp
  screen_pixels.cpp
  screen_pixels.hpp
  ${ORMA_FONT_SOURCE})
orma_options(orma_display)

# The browser build has no libpng; its tests read and write pictures through web/png_stored.cpp.
if(NOT EMSCRIPTEN)
  add_library(orma_png STATIC png.cpp png.hpp png_file.cpp png_support.cpp png_support.hpp)
  orma_options(orma_png)
  target_link_libraries(orma_png PUBLIC PNG::PNG)
endif()
