add_executable(bench-store ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_include_directories(bench-store PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(bench-store PRIVATE device)
