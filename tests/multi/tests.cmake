# A device program that calls another process's window every way there is.
add_executable(tivvel-multi-caller ${CMAKE_CURRENT_LIST_DIR}/caller.cpp)
target_link_libraries(tivvel-multi-caller PRIVATE device_main)

tivvel_add_test(multi_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/device_processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/second_start_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endpoint_safety_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/remote_calls_test.cpp
)
add_dependencies(multi_test tivvel tivvel-spy tivvel-pim tivvel-multi-caller)
target_compile_definitions(multi_test PRIVATE TIVVEL_BIN="$<TARGET_FILE:tivvel>" TIVVEL_SPY="$<TARGET_FILE:tivvel-spy>"
                                              TIVVEL_PIM="$<TARGET_FILE:tivvel-pim>"
                                              MULTI_CALLER="$<TARGET_FILE:tivvel-multi-caller>")
