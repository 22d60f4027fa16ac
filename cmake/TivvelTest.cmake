# tivvel_add_test(name SOURCES file... [RESOURCES script.rc...] [LIBS lib...])
#
# A test program over the real device. Every test case runs in a process of
# its own (so process-wide state starts fresh), in parallel under ctest.
function(tivvel_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;RESOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} device GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/tests)
  if(T_RESOURCES)
    tivvel_add_resources(${name} ${T_RESOURCES})
  endif()
  # A person's hold is half a second; a test's need not wait that long.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ENVIRONMENT TIVVEL_HOLD_MS=40)
endfunction()
