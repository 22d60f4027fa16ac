target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialog_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menu_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_table.cpp
  # The menu and accelerator objects live in user/ (the window system's
  # interface) but are data built by the loaders here; listed here so that
  # user/sources.cmake stays the window system's own.
  ${CMAKE_CURRENT_LIST_DIR}/../user/accelerator_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../user/menu_object.cpp)
