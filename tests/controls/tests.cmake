tivvel_add_test(controls_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/listbox_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/button_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/static_statusbar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_bar_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp)
