target_sources(tivvel_program PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/category_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/status_panes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_list_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text.cpp
)
