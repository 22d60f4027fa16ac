tivvel_add_test(multi_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_start_test.cpp
)
add_dependencies(multi_test tivvel tivvel-spy tivvel-pim)
target_compile_definitions(multi_test PRIVATE TIVVEL_BIN="$<TARGET_FILE:tivvel>" TIVVEL_SPY="$<TARGET_FILE:tivvel-spy>"
                                              TIVVEL_PIM="$<TARGET_FILE:tivvel-pim>")
