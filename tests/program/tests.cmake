tivvel_add_test(program-text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/category_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/filter_match_test.cpp
  LIBS tivvel_program)
