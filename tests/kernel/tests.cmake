tivvel_add_test(kernel_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/string_routines_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/error_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/utf_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/clock_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/byte_reader_test.cpp)
