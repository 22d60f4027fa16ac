add_executable(bench-controls ${CMAKE_CURRENT_LIST_DIR}/listbox_bench.cpp)
target_link_libraries(bench-controls PRIVATE device)
target_include_directories(bench-controls PRIVATE ${CMAKE_SOURCE_DIR}/bench)
