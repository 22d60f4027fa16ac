tivvel_add_test(editor_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/editor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/editor_parts_test.cpp)
