# CalDAV sync of the task store: the three-way merge of a task.
tivvel_module(sync
  DEPENDS kernel pim
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/merge.cpp
)
