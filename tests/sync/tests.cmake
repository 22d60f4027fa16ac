tivvel_add_test(sync-accounts SOURCES ${CMAKE_CURRENT_LIST_DIR}/accounts_test.cpp)
target_compile_definitions(sync-accounts PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
add_dependencies(sync-accounts tivvel-pim)
tivvel_add_test(sync-collection SOURCES ${CMAKE_CURRENT_LIST_DIR}/collection_test.cpp LIBS sync)
tivvel_add_test(sync-multistatus SOURCES ${CMAKE_CURRENT_LIST_DIR}/multistatus_test.cpp LIBS sync)
target_compile_definitions(sync-multistatus PRIVATE TIVVEL_MULTISTATUS_SEEDS="${CMAKE_SOURCE_DIR}/fuzz/corpus/multistatus")
tivvel_add_test(sync-two-devices SOURCES ${CMAKE_CURRENT_LIST_DIR}/two_devices_test.cpp LIBS trust_ledger)
target_compile_definitions(sync-two-devices PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>"
                           TIVVEL_SERVER_JUDGE="${CMAKE_CURRENT_LIST_DIR}/server_judge.py"
                           TIVVEL_ANSWER_DROPPER="${CMAKE_CURRENT_LIST_DIR}/answer_dropper.py"
                           TIVVEL_PATH="$<TARGET_FILE:tivvel>" TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(sync-two-devices tivvel-pim tivvel tivvel-spy)
tivvel_add_test(sync-engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp LIBS sync)
tivvel_add_test(sync-third-client SOURCES ${CMAKE_CURRENT_LIST_DIR}/third_client_test.cpp)
target_compile_definitions(sync-third-client PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>"
                           TIVVEL_ICAL_JUDGE="${CMAKE_SOURCE_DIR}/tests/store/ical_judge.py")
add_dependencies(sync-third-client tivvel-pim)
tivvel_add_test(sync-merge SOURCES ${CMAKE_CURRENT_LIST_DIR}/merge_test.cpp LIBS sync)
tivvel_add_test(sync-front SOURCES ${CMAKE_CURRENT_LIST_DIR}/front_test.cpp)
target_compile_definitions(sync-front PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>"
                           TIVVEL_SERVER_JUDGE="${CMAKE_CURRENT_LIST_DIR}/server_judge.py")
add_dependencies(sync-front tivvel-pim)
