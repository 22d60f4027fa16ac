# The layering test: every #include of the tree against the module table, as
# the compile commands of this build resolve them.
add_test(NAME layering COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_layering.py
         ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})

# The program's include path holds no platform folder: a program file that
# includes a module's header does not compile.
set(reach ${CMAKE_BINARY_DIR}/layering/program_reaches_platform.cpp)
file(WRITE ${reach} "#include \"user/window.h\"\n")
add_library(program_reaches_platform OBJECT EXCLUDE_FROM_ALL ${reach})
target_link_libraries(program_reaches_platform PRIVATE tivvel_program)
add_test(NAME layering-program-sees-no-platform
         COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target program_reaches_platform)
set_tests_properties(layering-program-sees-no-platform PROPERTIES
  PASS_REGULAR_EXPRESSION "user/window\\.h: No such file or directory")
