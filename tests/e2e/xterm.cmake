# The program in a real graphics terminal: a private Xvfb display, xterm with sixel graphics,
# keys typed by xdotool, screens read back with xwd.
orma_test(orma_xterm_tests xterm_test.cpp xterm_session.cpp xterm_session.hpp)
target_link_libraries(orma_xterm_tests PRIVATE orma_dialog orma_chart orma_display orma_png orma_acoustics
                                               orma_records PNG::PNG)
add_dependencies(orma_xterm_tests orma orma_terminal_probe)
target_compile_definitions(orma_xterm_tests PRIVATE ORMA_BINARY="$<TARGET_FILE:orma>"
                           ORMA_TERMINAL_PROBE="$<TARGET_FILE:orma_terminal_probe>")
