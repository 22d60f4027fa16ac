add_executable(bench-display ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp)
target_link_libraries(bench-display PRIVATE device)
target_include_directories(bench-display PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_include_directories(bench-display PRIVATE ${CMAKE_SOURCE_DIR}/bench)
