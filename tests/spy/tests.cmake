tivvel_add_test(spy_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_folder_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endpoint_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/client_test.cpp
)

include(${CMAKE_CURRENT_LIST_DIR}/sample/sample.cmake)
tivvel_add_test(spy_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp)
add_dependencies(spy_e2e_test tivvel-spy tivvel-spy-sample)
target_compile_definitions(spy_e2e_test PRIVATE TIVVEL_SPY="$<TARGET_FILE:tivvel-spy>"
                                                SPY_SAMPLE="$<TARGET_FILE:tivvel-spy-sample>")
