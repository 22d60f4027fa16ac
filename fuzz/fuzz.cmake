# Fuzz targets: each is one LLVMFuzzerTestOneInput over a parser or routine.
#
# Ordinary build (g++): each target links replay_main.cpp and its ctest entry
# runs the seeds and crash inputs of fuzz/corpus/NAME plus a fixed number of
# seeded mutations of them, a few seconds each.
# TIVVEL_FUZZ=ON (clang, `make fuzz`): the targets are libFuzzer binaries; the
# whole build must then carry -fsanitize=fuzzer-no-link,address, which the
# Makefile's fuzz target passes in CMAKE_CXX_FLAGS.
option(TIVVEL_FUZZ "Build the fuzz targets as libFuzzer binaries (clang)" OFF)

set(TIVVEL_FUZZ_DIR ${CMAKE_SOURCE_DIR}/fuzz)

# tivvel_add_fuzzer(name MUTATIONS n SOURCES file... [LIBS lib...] [INCLUDES dir...])
# n is sized so that the ordinary run takes a few seconds.
function(tivvel_add_fuzzer name)
  cmake_parse_arguments(F "" "MUTATIONS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(target fuzz-${name})
  add_executable(${target} ${F_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR} ${TIVVEL_FUZZ_DIR}
                             ${F_INCLUDES})
  target_link_libraries(${target} PRIVATE ${F_LIBS} device)
  set(seeds ${TIVVEL_FUZZ_DIR}/corpus/${name})
  if(TIVVEL_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${found})
    add_test(NAME ${target} COMMAND ${target} -max_total_time=5 -max_len=4096 -rss_limit_mb=4096
             -artifact_prefix=${CMAKE_BINARY_DIR}/fuzz-crash-${name}- ${found} ${seeds})
  else()
    target_sources(${target} PRIVATE ${TIVVEL_FUZZ_DIR}/replay_main.cpp)
    add_test(NAME ${target} COMMAND ${target} --mutations ${F_MUTATIONS} ${seeds})
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()

tivvel_add_fuzzer(query MUTATIONS 500000 SOURCES ${TIVVEL_FUZZ_DIR}/query_fuzzer.cpp)
tivvel_add_fuzzer(frames MUTATIONS 500000 SOURCES ${TIVVEL_FUZZ_DIR}/frames_fuzzer.cpp)
tivvel_add_fuzzer(resources MUTATIONS 4000 SOURCES ${TIVVEL_FUZZ_DIR}/resources_fuzzer.cpp)
tivvel_add_fuzzer(text MUTATIONS 300000 SOURCES ${TIVVEL_FUZZ_DIR}/text_fuzzer.cpp LIBS tivvel_program)
tivvel_add_fuzzer(icalendar MUTATIONS 100000 SOURCES ${TIVVEL_FUZZ_DIR}/icalendar_fuzzer.cpp)
tivvel_add_fuzzer(imports MUTATIONS 50000 SOURCES ${TIVVEL_FUZZ_DIR}/imports_fuzzer.cpp
                  ${CMAKE_SOURCE_DIR}/tools/tivvel-pim/taskwarrior.cpp ${CMAKE_SOURCE_DIR}/tools/tivvel-pim/todo_txt.cpp
                  ${CMAKE_SOURCE_DIR}/tools/tivvel-pim/imported_tasks.cpp ${CMAKE_SOURCE_DIR}/tools/tivvel-pim/task_text.cpp
                  INCLUDES ${CMAKE_SOURCE_DIR}/tools/tivvel-pim)
tivvel_add_fuzzer(merge MUTATIONS 100000 SOURCES ${TIVVEL_FUZZ_DIR}/merge_fuzzer.cpp LIBS sync)
tivvel_add_fuzzer(multistatus MUTATIONS 400000 SOURCES ${TIVVEL_FUZZ_DIR}/multistatus_fuzzer.cpp LIBS sync)
