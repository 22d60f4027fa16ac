tivvel_add_test(dialogs_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup_menu_test.cpp
  RESOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.rc)
