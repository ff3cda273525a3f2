# The program in real graphics terminals on a private Xvfb display: xterm with sixel graphics
# and kitty with its own graphics protocol, keys typed by xdotool, screens read back with xwd
# and compared with the program's own screen model.
add_library(orma_x_terminal_support STATIC x_terminal.cpp x_terminal.hpp screen_check.cpp
                                           screen_check.hpp model_run.cpp model_run.hpp)
orma_options(orma_x_terminal_support)
target_link_libraries(orma_x_terminal_support PUBLIC orma_dialog orma_chart orma_display orma_paint
                                                     orma_png orma_acoustics orma_records PNG::PNG
                                              PRIVATE orma_test_support)

function(orma_x_terminal_test name)
  orma_test(${name} ${ARGN} terminal_test.hpp)
  target_link_libraries(${name} PRIVATE orma_x_terminal_support)
  add_dependencies(${name} orma orma_terminal_probe)
  target_compile_definitions(${name} PRIVATE ORMA_BINARY="$<TARGET_FILE:orma>"
                             ORMA_TERMINAL_PROBE="$<TARGET_FILE:orma_terminal_probe>")
endfunction()

orma_x_terminal_test(orma_xterm_tests xterm_test.cpp)
orma_x_terminal_test(orma_kitty_tests kitty_test.cpp)
