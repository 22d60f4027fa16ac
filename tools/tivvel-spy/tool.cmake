add_executable(tivvel-spy ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_include_directories(tivvel-spy PRIVATE ${CMAKE_SOURCE_DIR}/platform)
# The wire and the command forms only: a call loads nothing it does not use.
target_link_libraries(tivvel-spy PRIVATE ipc)
target_link_options(tivvel-spy PRIVATE -Wl,--as-needed)
target_compile_definitions(tivvel-spy PRIVATE TIVVEL_VERSION="${PROJECT_VERSION}")
