pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
target_sources(device PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/case_mapping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/last_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/string_routines.cpp)
# utf.cpp and settings.cpp are built with the wire (ipc/sources.cmake), which needs them alone.
target_link_libraries(device PRIVATE PkgConfig::ICU_UC)
