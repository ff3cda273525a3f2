# The catalogue and report files.
orma_test(orma_files_tests
  catalogue_encoding_test.cpp
  catalogue_test.cpp
  report_test.cpp)
target_link_libraries(orma_files_tests PRIVATE orma_files orma_test_support)
