tivvel_add_test(sync-merge SOURCES ${CMAKE_CURRENT_LIST_DIR}/merge_test.cpp LIBS sync)
