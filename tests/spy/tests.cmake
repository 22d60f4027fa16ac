tivvel_add_test(spy_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_folder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endpoint_test.cpp
)
