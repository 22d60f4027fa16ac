# The task editor: the store's dialog for one task.
tivvel_module(pim_editor
  DEPENDS kernel gdi user shell controls pim
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/task_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_editor_categories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_editor_dates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_editor_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_editor_template.cpp
)
