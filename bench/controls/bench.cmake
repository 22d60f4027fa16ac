add_executable(bench-controls ${CMAKE_CURRENT_LIST_DIR}/listbox_bench.cpp)
target_link_libraries(bench-controls PRIVATE device)
