# Test executables: GoogleTest binaries discovered by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# Under CTest the tests' temporary folder is one of the build tree, standing in for the user's: every
# test program makes its own sandbox inside it (tests/support/test_sandbox.cpp), and so does every
# other test's command, run by the sandbox program (kw_add_command_test). Every test carries
# KW_TEST_SANDBOX_PROPERTIES: the check that runs after all of them (tests/CMakeLists.txt) fails on a
# test without them, on a file in the private folder of the tests' temporary folder, and on any change
# to the private folder of the user who runs the tests.
set(KW_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test-tmp)
set(KW_TEST_SANDBOX_SOURCE ${PROJECT_SOURCE_DIR}/tests/support/test_sandbox.cpp)
set(KW_TEST_SANDBOX_FIXTURE kw_private_folder)
set(KW_TEST_SANDBOX_PROPERTIES ENVIRONMENT "TMPDIR=${KW_TEST_TMPDIR}" FIXTURES_REQUIRED ${KW_TEST_SANDBOX_FIXTURE})

# kw_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [OWN_MAIN])
# OWN_MAIN: the sources bring their own main() (the GUI tests start wx themselves).
function(kw_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${KW_TEST_SANDBOX_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Threads::Threads)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(props PROPERTIES ${KW_TEST_SANDBOX_PROPERTIES})
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# kw_add_command_test(<name> <command> [<args>...]): a test whose command is no test program of this
# build (a script that starts the program, a tool around a bench); it runs in a sandbox of its own as
# the test programs do. More properties with set_tests_properties; environment with APPEND.
function(kw_add_command_test name)
  add_test(NAME ${name} COMMAND kw_test_sandbox ${ARGN})
  set_tests_properties(${name} PROPERTIES ${KW_TEST_SANDBOX_PROPERTIES})
endfunction()
