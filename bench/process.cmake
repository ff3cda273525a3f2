# Whole runs of the program as processes, against a static C program doing only their I/O.
enable_language(C)
add_executable(orma_floor floor.c)
target_compile_options(orma_floor PRIVATE -O2 -Wall -Wextra)
target_link_options(orma_floor PRIVATE -static)
# The same with the shared C library, as the program has it.
add_executable(orma_floor_shared floor.c)
target_compile_options(orma_floor_shared PRIVATE -O2 -Wall -Wextra)

add_executable(bench_process process_run.cpp processes.hpp)
orma_options(bench_process)
add_dependencies(bench_process orma orma_floor orma_floor_shared)
target_compile_definitions(bench_process PRIVATE ORMA_BINARY="$<TARGET_FILE:orma>"
                           ORMA_FLOOR="$<TARGET_FILE:orma_floor>"
                           ORMA_FLOOR_SHARED="$<TARGET_FILE:orma_floor_shared>"
                           ORMA_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")

# For comparison only, never installed: the same program with the C library linked in as well,
# which is not shipped because its character set conversions would load modules of the
# installed C library into a program built against another. Needs the static archives of
# libpng and zlib that the program is linked with.
if(ORMA_STATIC_LINK)
  add_executable(orma_fully_static ${PROJECT_SOURCE_DIR}/main/main.cpp
                                   ${PROJECT_SOURCE_DIR}/main/interactive_run.cpp)
  orma_options(orma_fully_static)
  get_target_property(orma_libraries orma LINK_LIBRARIES)
  target_link_libraries(orma_fully_static PRIVATE ${orma_libraries})
  target_link_options(orma_fully_static PRIVATE -static)
  add_dependencies(bench_process orma_fully_static)
  target_compile_definitions(bench_process PRIVATE
                             ORMA_FULLY_STATIC="$<TARGET_FILE:orma_fully_static>")
endif()

add_executable(bench_first_screen first_screen.cpp processes.hpp)
orma_options(bench_first_screen)
add_dependencies(bench_first_screen orma orma_floor)
target_compile_definitions(bench_first_screen PRIVATE ORMA_BINARY="$<TARGET_FILE:orma>"
                           ORMA_FLOOR="$<TARGET_FILE:orma_floor>"
                           ORMA_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}")
