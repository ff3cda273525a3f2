# Puts the page together (cmake -P): the HTML of TEMPLATE with the version, the manual's text
# and page.js put in, and the runtime either inline (RUNTIME: the script with the WebAssembly
# inside, a page that works from disk) or by its file name (RUNTIME_SOURCE) beside the page.
# The manual's text is the manual page MANUAL_PAGE rendered by GROFF as plain text.
foreach(required TEMPLATE PAGE_SCRIPT MANUAL_PAGE GROFF VERSION OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "assemble.cmake needs -D${required}=")
  endif()
endforeach()

# Text put inside an element: the characters HTML gives a meaning escaped.
function(html_text variable)
  string(REPLACE "&" "&amp;" text "${${variable}}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# A script inside <script>: nothing in it may close the element.
function(inline_script variable)
  string(REPLACE "</script" "<\\/script" text "${${variable}}")
  set(${variable} "<script>\n${text}\n</script>" PARENT_SCOPE)
endfunction()

file(READ "${TEMPLATE}" page)
file(READ "${PAGE_SCRIPT}" script)
execute_process(COMMAND "${GROFF}" -k -man -Tutf8 -P-cbu "${MANUAL_PAGE}"
                OUTPUT_VARIABLE manual RESULT_VARIABLE rendered)
if(NOT rendered EQUAL 0)
  message(FATAL_ERROR "${GROFF} could not render ${MANUAL_PAGE}")
endif()
html_text(manual)
inline_script(script)
if(DEFINED RUNTIME)
  file(READ "${RUNTIME}" runtime)
  inline_script(runtime)
elseif(DEFINED RUNTIME_SOURCE)
  set(runtime "<script src=\"${RUNTIME_SOURCE}\"></script>")
else()
  message(FATAL_ERROR "assemble.cmake needs -DRUNTIME= or -DRUNTIME_SOURCE=")
endif()

foreach(marker runtime script manual)
  string(FIND "${page}" "<!--orma:${marker}-->" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no <!--orma:${marker}-->")
  endif()
endforeach()
string(REPLACE "@ORMA_VERSION@" "${VERSION}" page "${page}")
# What is put in holds no marker: the manual's text is escaped, the scripts are code.
string(REPLACE "<!--orma:manual-->" "${manual}" page "${page}")
string(REPLACE "<!--orma:runtime-->" "${runtime}" page "${page}")
string(REPLACE "<!--orma:script-->" "${script}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
