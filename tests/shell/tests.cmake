tivvel_add_test(shell_test
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/user/message_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_bar_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/taskbar_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/activation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gesture_test.cpp
  RESOURCES ${CMAKE_CURRENT_LIST_DIR}/shell.rc)

tivvel_add_test(shell_opener_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/opener_test.cpp)

tivvel_add_test(shell_look_test
  SOURCES
    ${CMAKE_SOURCE_DIR}/tests/user/message_log.cpp
    ${CMAKE_SOURCE_DIR}/tests/display/screen_image.cpp
    ${CMAKE_CURRENT_LIST_DIR}/look_test.cpp
  RESOURCES ${CMAKE_CURRENT_LIST_DIR}/shell.rc)
