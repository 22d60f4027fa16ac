# Trust: bad store files, crashes, concurrent writers, a full disk; and the
# fuzz targets' bounded runs.
include(${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)

tivvel_add_test(trust-bad-store SOURCES ${CMAKE_CURRENT_LIST_DIR}/bad_store_test.cpp LIBS tivvel_program)
tivvel_add_test(trust-hostile-store SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_store_test.cpp LIBS program_fixture)
target_compile_options(trust-hostile-store PRIVATE -Wno-missing-field-initializers)
