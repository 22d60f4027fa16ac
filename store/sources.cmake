target_sources(tivvel_program PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/notifications.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_changes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_creation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_deletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_edits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_store.cpp
)
