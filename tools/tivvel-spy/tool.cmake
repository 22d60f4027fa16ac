add_executable(tivvel-spy ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_include_directories(tivvel-spy PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(tivvel-spy PRIVATE device)
target_compile_definitions(tivvel-spy PRIVATE TIVVEL_VERSION="${PROJECT_VERSION}")
