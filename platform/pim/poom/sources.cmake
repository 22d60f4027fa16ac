# The store's COM objects.
tivvel_module(pim_poom
  DEPENDS kernel com pim pim_editor
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/poom_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poom_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/poom_task.cpp
)
