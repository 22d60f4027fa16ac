add_executable(bench-gdi ${CMAKE_CURRENT_LIST_DIR}/compose_bench.cpp)
target_link_libraries(bench-gdi PRIVATE device)
target_include_directories(bench-gdi PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_include_directories(bench-gdi PRIVATE ${CMAKE_SOURCE_DIR}/bench)
