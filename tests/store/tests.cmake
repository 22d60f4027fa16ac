tivvel_add_test(store-com SOURCES ${CMAKE_CURRENT_LIST_DIR}/com_test.cpp)
tivvel_add_test(store-poom SOURCES ${CMAKE_CURRENT_LIST_DIR}/poom_test.cpp)
tivvel_add_test(store-first-load SOURCES ${CMAKE_CURRENT_LIST_DIR}/first_load_test.cpp)
tivvel_add_test(store-file SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_file_test.cpp)
tivvel_add_test(store-watcher SOURCES ${CMAKE_CURRENT_LIST_DIR}/watcher_test.cpp)
tivvel_add_test(store-tool SOURCES ${CMAKE_CURRENT_LIST_DIR}/tool_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tool_list_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/backup_tool_test.cpp ${CMAKE_CURRENT_LIST_DIR}/import_tool_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/progress_tool_test.cpp)
tivvel_add_test(store-open SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_open_test.cpp)
tivvel_add_test(store-notification SOURCES ${CMAKE_CURRENT_LIST_DIR}/notification_test.cpp)
foreach(test store-file store-open store-watcher store-tool store-notification)
  target_compile_definitions(${test} PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
  add_dependencies(${test} tivvel-pim)
endforeach()
target_compile_definitions(store-tool PRIVATE TIVVEL_ICAL_JUDGE="${CMAKE_CURRENT_LIST_DIR}/ical_judge.py")
tivvel_add_test(store-interchange SOURCES ${CMAKE_CURRENT_LIST_DIR}/interchange_test.cpp)
target_compile_definitions(store-interchange PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>"
  TIVVEL_ICAL_JUDGE="${CMAKE_CURRENT_LIST_DIR}/ical_judge.py" TIVVEL_STORE_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
add_dependencies(store-interchange tivvel-pim)
target_compile_definitions(store-file PRIVATE TIVVEL_STORE_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
tivvel_add_test(store-sync-state SOURCES ${CMAKE_CURRENT_LIST_DIR}/sync_state_test.cpp)
target_compile_definitions(store-sync-state PRIVATE TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>"
  TIVVEL_STORE_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures")
add_dependencies(store-sync-state tivvel-pim)
tivvel_add_test(store-vtodo-item SOURCES ${CMAKE_CURRENT_LIST_DIR}/vtodo_item_test.cpp)
target_compile_definitions(store-vtodo-item PRIVATE TIVVEL_ICAL_JUDGE="${CMAKE_CURRENT_LIST_DIR}/ical_judge.py"
  TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
