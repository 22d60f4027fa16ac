# The program's own benchmarks: Tivvel on the in-process device (or exec'd)
# over seeded stores, each against a baseline measured in the same run.
add_library(bench_app STATIC ${CMAKE_CURRENT_LIST_DIR}/fixture.cpp)
target_include_directories(bench_app PUBLIC ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/bench)
target_link_libraries(bench_app PUBLIC tivvel_program device)

foreach(name rebuild action change burst startup memory stream)
  add_executable(bench-${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(bench-${name} PRIVATE bench_app)
  tivvel_link_program(bench-${name})
endforeach()
add_dependencies(bench-startup tivvel)
add_dependencies(bench-burst tivvel-pim)
add_dependencies(bench-stream tivvel-pim)
