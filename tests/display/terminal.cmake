# The terminal: painter, graphics encoders, keys, commands, sessions in a pseudo-terminal and
# stream mode. The probe is the small program the session and stream tests run.
add_executable(orma_terminal_probe terminal_probe.cpp)
orma_options(orma_terminal_probe)
target_link_libraries(orma_terminal_probe PRIVATE orma_terminal)

orma_test(orma_terminal_tests
  command_test.cpp
  graphics_test.cpp
  keys_test.cpp
  painter_test.cpp
  session_test.cpp
  stream_test.cpp)
target_link_libraries(orma_terminal_tests PRIVATE orma_terminal orma_png util)
target_compile_definitions(orma_terminal_tests PRIVATE
  ORMA_TERMINAL_PROBE="$<TARGET_FILE:orma_terminal_probe>")
add_dependencies(orma_terminal_tests orma_terminal_probe)
