add_executable(bench-import ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
target_compile_definitions(bench-import PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
target_include_directories(bench-import PRIVATE ${CMAKE_SOURCE_DIR}/bench)
add_dependencies(bench-import tivvel-pim)
