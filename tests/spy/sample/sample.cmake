# The sample program that the end-to-end tests drive through tivvel-spy.
add_executable(tivvel-spy-sample ${CMAKE_CURRENT_LIST_DIR}/sample.cpp)
target_link_libraries(tivvel-spy-sample PRIVATE device_main)
tivvel_add_resources(tivvel-spy-sample ${CMAKE_CURRENT_LIST_DIR}/sample.rc)
