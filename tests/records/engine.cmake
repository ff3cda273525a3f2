# Tests of the record engine.
orma_test(orma_records_tests
  layout_test.cpp
  editing_test.cpp
  format_test.cpp
  console_test.cpp
  file_test.cpp)
target_link_libraries(orma_records_tests PRIVATE orma_records orma_test_support)

# A layout with a fault must not build. Each case compiles layout_rejected.cpp with one faulty
# layout and passes only when the compiler names that fault; the good case must compile.
set(orma_layout_check
  ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/layout_rejected.cpp)
add_test(NAME RecordLayoutCompiles.GoodLayout COMMAND ${orma_layout_check} -DLAYOUT_CASE=0)
foreach(case IN ITEMS
    "1:layoutTextHasNoClosingQuote"
    "2:layoutHasUnknownItem"
    "3:layoutItemHasNoDecimals"
    "4:layoutTextHasCharacterWithoutCp866Byte"
    "5:layoutItemsNeedComma")
  string(REPLACE ":" ";" parts "${case}")
  list(GET parts 0 number)
  list(GET parts 1 diagnostic)
  add_test(NAME RecordLayoutCompiles.Rejects.${diagnostic} COMMAND ${orma_layout_check} -DLAYOUT_CASE=${number})
  set_tests_properties(RecordLayoutCompiles.Rejects.${diagnostic} PROPERTIES PASS_REGULAR_EXPRESSION "${diagnostic}")
endforeach()
