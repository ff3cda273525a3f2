# Options of the browser build (emcmake cmake): the program's C++ compiled to WebAssembly.

# Emscripten's default turns every throw into an abort; the program stops runs by exceptions.
# They are JavaScript-based: wasm exceptions together with Asyncify crash this binaryen.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Bulk memory instructions: the copies and fills of the screen and of strings are single
# instructions instead of byte loops or, from 512 bytes on, calls out to JavaScript.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)

# The font converter runs on the build machine: its output is compiled in.
set(ORMA_PSF2FONT "" CACHE FILEPATH
    "The font converter (orma_psf2font) built natively for the machine the build runs on")
if(NOT ORMA_PSF2FONT OR NOT EXISTS "${ORMA_PSF2FONT}")
  message(FATAL_ERROR "The browser build needs a native orma_psf2font: build it natively and "
                      "pass -DORMA_PSF2FONT=<path> (web/build does both).")
endif()

# node runs emscripten 3.1.6 output only with its own fetch off (it would fetch the .wasm by
# its file name and fail).
find_program(ORMA_NODE NAMES node nodejs REQUIRED)
set(ORMA_NODE_COMMAND ${ORMA_NODE} --no-experimental-fetch)

set(ORMA_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest sources (Debian package googletest), built here for WebAssembly")

# GoogleTest from its sources, built with the options above; it names its targets as
# find_package does (GTest::gtest_main, GTest::gmock).
macro(orma_wasm_googletest)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ORMA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# A test program run by node: the host's files as its own (the tests make folders and work in
# them), the host's environment, memory as it needs. `filter` leaves out the tests that need
# processes or resource limits, which run natively only.
function(orma_wasm_test name filter)
  target_link_options(${name} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
                      "--pre-js=${PROJECT_SOURCE_DIR}/web/node_environment.js")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/web/node_environment.js)
  set(arguments)
  if(filter)
    set(arguments "--gtest_filter=-${filter}")
  endif()
  add_test(NAME ${name} COMMAND ${ORMA_NODE_COMMAND} $<TARGET_FILE:${name}> ${arguments})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "ORMA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Tests that need what node does not give a WebAssembly program: resource limits (setrlimit is
# a stub there). Those that need child processes are left out where they are compiled.
set(ORMA_NATIVE_ONLY_orma_files_tests "ReportFile.RefusedWriteStopsWithWriteError")
