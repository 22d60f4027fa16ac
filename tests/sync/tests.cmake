tivvel_add_test(sync-accounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/accounts_test.cpp)
target_compile_definitions(sync-accounts PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
add_dependencies(sync-accounts tivvel-pim)
tivvel_add_test(sync-collection SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection_test.cpp LIBS sync)
