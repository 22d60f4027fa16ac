tivvel_add_test(resources_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/find_resource_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/string_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/accelerator_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/dialog_template_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/damaged_resources_test.cpp
  RESOURCES ${CMAKE_CURRENT_LIST_DIR}/sample.rc)

# A binary without resources links (the platform's symbols are weak) and has
# an empty module.
tivvel_add_test(no_resources_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/no_resources_test.cpp)
