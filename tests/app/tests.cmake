tivvel_add_test(app_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/start_up_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/openers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_failure_test.cpp
)
tivvel_link_program(app_test)
