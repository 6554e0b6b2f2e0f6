# ik_add_test(NAME SOURCES... LIBS ...): one GoogleTest binary, its cases registered with ctest.
function(ik_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE GTest::gtest_main ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    IK_PROGRAM_DIR="${IK_PROGRAM_DIR}" IK_SETTINGS_DIR="${IK_SETTINGS_DIR}" IK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "IK_PROGRAM_DIR=${IK_PROGRAM_DIR}")
endfunction()
