add_executable(tivvel-pim
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_words.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/imported_tasks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mapped_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/taskwarrior.cpp
  ${CMAKE_CURRENT_LIST_DIR}/todo_txt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_commands.cpp
)
target_include_directories(tivvel-pim PRIVATE ${CMAKE_SOURCE_DIR}/platform)
target_link_libraries(tivvel-pim PRIVATE sync pim ipc)
target_compile_definitions(tivvel-pim PRIVATE TIVVEL_VERSION="${PROJECT_VERSION}")
