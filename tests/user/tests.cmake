tivvel_add_test(window_system_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/message_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
)
