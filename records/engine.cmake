# The record engine: layouts, number editing and reading, the console and text file channels.
add_library(orma_records STATIC
  decimal_expansion.cpp
  editing.cpp
  number_fields.cpp
  record_layout.cpp
  records.cpp
  console.cpp
  record_reader.cpp
  text_channel.cpp
  text_channel.hpp
  text_file.cpp)
orma_options(orma_records)
target_link_libraries(orma_records PUBLIC orma_failures)
