# tivvel-spy from a shell's side: the cost of one call, and a round trip that
# drives Tivvel over 10,000 tasks, each against a baseline of the same run.
add_executable(bench-spy ${CMAKE_CURRENT_LIST_DIR}/spy.cpp)
target_link_libraries(bench-spy PRIVATE bench_app)
tivvel_link_program(bench-spy)
add_dependencies(bench-spy tivvel tivvel-spy)
