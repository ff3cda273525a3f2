# The page: page.cpp linked twice, as orma.js with orma.wasm beside it and as one script with
# the WebAssembly inside, each put into the page's HTML with page.js, the manual's text and the
# version (web/assemble.cmake).
add_library(orma_page_glue OBJECT page.cpp)
orma_options(orma_page_glue)
target_link_libraries(orma_page_glue PUBLIC orma_dialog orma_web)

set(orma_page_exports _orma_run _orma_failure _orma_scripted_run _orma_text_file
                      _orma_write_text_file _malloc _free)
list(JOIN orma_page_exports "," orma_page_exports)
# The flow blocks on console reads; Asyncify lets it wait for the page's keys unchanged. It
# instruments every function that might be on the stack while the run waits, which with
# JavaScript exceptions is nearly all; the code below never waits, whoever calls it, and is
# left as it is (a quarter less WebAssembly). Only code that reads the console, pauses or runs a
# command waits; it must never match these names.
set(orma_never_waits
  "*orma::DisplayFacility::*" "*orma::show*Screen*" "*orma::formatRecords*"
  "*orma::writeRecords*" "*orma::RecordReader::*" "*orma::detail::*" "*orma::TextFile::*"
  "*orma::openTextFile*" "*orma::closeTextFile*" "*orma::reloadMaterialNames*"
  "*orma::writeReport*" "*orma::computeFrequencyResponse*" "*orma::fitNormativeCurve*"
  "std::__2::basic_string*" "std::__2::vector*" "*std::__2::operator+*" "__cxxabiv1::*"
  "__cxa_*" "__dynamic_cast")
list(JOIN orma_never_waits "\",\"" orma_never_waits)
set(orma_never_waits_file ${CMAKE_CURRENT_BINARY_DIR}/asyncify_never_waits.json)
file(WRITE ${orma_never_waits_file} "[\"${orma_never_waits}\"]\n")

set(orma_page_link_options
  -sMODULARIZE=1 -sEXPORT_NAME=createOrma -sENVIRONMENT=web
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_REMOVE=@${orma_never_waits_file}
  -sALLOW_MEMORY_GROWTH=1 --no-entry
  -sEXPORTED_FUNCTIONS=${orma_page_exports}
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,stringToUTF8,lengthBytesUTF8
  "--embed-file=${PROJECT_SOURCE_DIR}/data/DAT1@/usr/share/orma/DAT1")

foreach(form IN ITEMS split single)
  add_executable(orma_page_${form} $<TARGET_OBJECTS:orma_page_glue>)
  orma_options(orma_page_${form})
  target_link_libraries(orma_page_${form} PRIVATE orma_dialog orma_web)
  target_link_options(orma_page_${form} PRIVATE ${orma_page_link_options})
  set_property(TARGET orma_page_${form} APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/data/DAT1)
endforeach()
# The split form's script and WebAssembly are served beside index.html.
set_target_properties(orma_page_split PROPERTIES OUTPUT_NAME orma
                                                 RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(orma_page_single PRIVATE -sSINGLE_FILE=1)
set_target_properties(orma_page_single PROPERTIES OUTPUT_NAME orma-single)

# The manual's text: the manual page orma(1) rendered as plain text.
find_program(ORMA_GROFF groff REQUIRED)

set(orma_page_inputs ${CMAKE_CURRENT_SOURCE_DIR}/page.html ${CMAKE_CURRENT_SOURCE_DIR}/page.js
                     ${CMAKE_CURRENT_SOURCE_DIR}/assemble.cmake ${ORMA_MANUAL_PAGE})
set(orma_assemble ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/page.html
    -DPAGE_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/page.js -DMANUAL_PAGE=${ORMA_MANUAL_PAGE}
    -DGROFF=${ORMA_GROFF} -DVERSION=${PROJECT_VERSION})
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/orma.html
  COMMAND ${orma_assemble} -DRUNTIME=$<TARGET_FILE:orma_page_single>
          -DOUTPUT=${CMAKE_BINARY_DIR}/orma.html -P ${CMAKE_CURRENT_SOURCE_DIR}/assemble.cmake
  DEPENDS orma_page_single ${orma_page_inputs}
  COMMENT "Assembling orma.html, the page in one file"
  VERBATIM)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${orma_assemble} -DRUNTIME_SOURCE=orma.js -DOUTPUT=${CMAKE_BINARY_DIR}/index.html
          -P ${CMAKE_CURRENT_SOURCE_DIR}/assemble.cmake
  DEPENDS orma_page_split ${orma_page_inputs}
  COMMENT "Assembling index.html, the page for a web server"
  VERBATIM)
add_custom_target(orma_page ALL DEPENDS ${CMAKE_BINARY_DIR}/orma.html
                                        ${CMAKE_BINARY_DIR}/index.html)
