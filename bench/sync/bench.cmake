add_executable(bench-sync ${CMAKE_CURRENT_LIST_DIR}/sync_bench.cpp)
target_compile_definitions(bench-sync PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
target_include_directories(bench-sync PRIVATE ${CMAKE_SOURCE_DIR}/bench ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/platform)
# The tests' server fixture reports through googletest.
target_link_libraries(bench-sync PRIVATE sync device GTest::gtest)
add_dependencies(bench-sync tivvel-pim)
