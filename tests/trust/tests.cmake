# Trust: bad store files, crashes, concurrent writers, a full disk; and the
# fuzz targets' bounded runs.
include(${CMAKE_SOURCE_DIR}/fuzz/fuzz.cmake)

tivvel_add_test(trust-bad-store SOURCES ${CMAKE_CURRENT_LIST_DIR}/bad_store_test.cpp LIBS tivvel_program trust_ledger)
target_compile_definitions(trust-bad-store PRIVATE TIVVEL_PATH="$<TARGET_FILE:tivvel>"
                           TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(trust-bad-store tivvel tivvel-spy)
tivvel_add_test(trust-hostile-store SOURCES ${CMAKE_CURRENT_LIST_DIR}/hostile_store_test.cpp LIBS program_fixture)
target_compile_options(trust-hostile-store PRIVATE -Wno-missing-field-initializers)

# A store client that logs each change it makes, for the crash and
# concurrency tests.
add_executable(trust-task-writer ${CMAKE_CURRENT_LIST_DIR}/task_writer.cpp)
target_link_libraries(trust-task-writer PRIVATE device)
add_library(trust_ledger STATIC ${CMAKE_CURRENT_LIST_DIR}/ledger.cpp ${CMAKE_CURRENT_LIST_DIR}/process.cpp)
target_link_libraries(trust_ledger PUBLIC device)
target_include_directories(trust_ledger PUBLIC ${CMAKE_SOURCE_DIR}/tests)

tivvel_add_test(trust-crash SOURCES ${CMAKE_CURRENT_LIST_DIR}/crash_test.cpp LIBS trust_ledger)
target_compile_definitions(trust-crash PRIVATE TASK_WRITER_PATH="$<TARGET_FILE:trust-task-writer>"
                           TIVVEL_PATH="$<TARGET_FILE:tivvel>" TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>"
                           TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
add_dependencies(trust-crash trust-task-writer tivvel tivvel-spy tivvel-pim)
tivvel_add_test(trust-concurrency SOURCES ${CMAKE_CURRENT_LIST_DIR}/concurrency_test.cpp
                LIBS program_fixture trust_ledger)
target_compile_definitions(trust-concurrency PRIVATE TASK_WRITER_PATH="$<TARGET_FILE:trust-task-writer>"
                           TIVVEL_PATH="$<TARGET_FILE:tivvel>" TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(trust-concurrency trust-task-writer tivvel tivvel-spy)
tivvel_add_test(trust-disk-full SOURCES ${CMAKE_CURRENT_LIST_DIR}/disk_full_test.cpp LIBS trust_ledger)
target_compile_definitions(trust-disk-full PRIVATE TIVVEL_PATH="$<TARGET_FILE:tivvel>"
                           TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(trust-disk-full tivvel tivvel-spy)
tivvel_add_test(trust-ending SOURCES ${CMAKE_CURRENT_LIST_DIR}/ending_test.cpp LIBS trust_ledger)
target_compile_definitions(trust-ending PRIVATE TIVVEL_PATH="$<TARGET_FILE:tivvel>"
                           TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(trust-ending tivvel tivvel-spy)
tivvel_add_test(trust-screen-setting SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_setting_test.cpp LIBS trust_ledger)
target_compile_definitions(trust-screen-setting PRIVATE TIVVEL_PATH="$<TARGET_FILE:tivvel>"
                           TIVVEL_SPY_PATH="$<TARGET_FILE:tivvel-spy>")
add_dependencies(trust-screen-setting tivvel tivvel-spy)
tivvel_add_test(trust-backup SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_test.cpp LIBS trust_ledger)
target_compile_definitions(trust-backup PRIVATE TASK_WRITER_PATH="$<TARGET_FILE:trust-task-writer>"
                           TIVVEL_PIM_PATH="$<TARGET_FILE:tivvel-pim>")
add_dependencies(trust-backup trust-task-writer tivvel-pim)
