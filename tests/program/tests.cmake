tivvel_add_test(program-text
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/category_table_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/filter_match_test.cpp
  LIBS tivvel_program)

# Another program writing to the store, for the change-message tests.
add_executable(program-store-writer ${CMAKE_CURRENT_LIST_DIR}/store_writer.cpp)
target_link_libraries(program-store-writer PRIVATE device)

add_library(program_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/program_fixture.cpp)
target_link_libraries(program_fixture PUBLIC tivvel_program GTest::gtest)
target_include_directories(program_fixture PUBLIC ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(program_fixture PRIVATE STORE_WRITER_PATH="$<TARGET_FILE:program-store-writer>")
add_dependencies(program_fixture program-store-writer)

foreach(area rebuild rebuild_differential filter_commands actions editor_actions confirmation notification restore)
  string(REPLACE "_" "-" name ${area})
  tivvel_add_test(program-${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${area}_test.cpp LIBS program_fixture)
  # Tasks are seeded with designated initializers that name only the fields a case needs.
  target_compile_options(program-${name} PRIVATE -Wno-missing-field-initializers)
endforeach()
tivvel_add_test(program-connection SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp LIBS tivvel_program)
target_compile_definitions(program-restore PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
add_dependencies(program-restore tivvel-pim)
