tivvel_add_test(store-com SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_test.cpp)
tivvel_add_test(store-poom SOURCES ${CMAKE_CURRENT_LIST_DIR}/poom_test.cpp)
tivvel_add_test(store-file SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_file_test.cpp)
