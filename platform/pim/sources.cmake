pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(ICU_I18N REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
tivvel_module(pim
  DEPENDS kernel com
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/collation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/first_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_day.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recurrence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/row_maker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schema.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_copy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_create.cpp
  ${CMAKE_CURRENT_LIST_DIR}/store_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sync_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vtodo_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vtodo_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/watcher.cpp
)
# SQLite for the store, ICU's collator for its order of texts, libical for
# the recurrence rules of tasks and for VTODOs.
target_link_libraries(pim PRIVATE PkgConfig::SQLITE3 PkgConfig::ICU_I18N PkgConfig::LIBICAL)
