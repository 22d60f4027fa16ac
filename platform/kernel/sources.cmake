# Below every other module: strings, case mapping, clock, settings, keys.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
tivvel_module(kernel
  DEPENDS 
  SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/case_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/last_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_routines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf.cpp
)
# ICU's character properties, for case mapping.
target_link_libraries(kernel PRIVATE PkgConfig::ICU_UC)
