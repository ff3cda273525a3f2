# The material catalogue "DAT1" and the result report "RES", built on the record engine.
add_library(orma_files STATIC
  catalogue.cpp
  catalogue.hpp
  catalogue_encoding.cpp
  catalogue_encoding.hpp
  report.cpp
  report.hpp)
orma_options(orma_files)
target_link_libraries(orma_files PUBLIC orma_records orma_acoustics)
