target_sources(tivvel_program PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/categories_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filter_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quick_insert_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rename_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stats_dialog.cpp
)
