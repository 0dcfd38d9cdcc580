# Test executables: GoogleTest binaries discovered by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# Under CTest the tests' temporary folder is one of the build tree, standing in for the user's: every
# test program makes its own sandbox inside it (tests/support/test_sandbox.cpp), and the check that
# runs after all tests finds the private folder there empty.
set(KW_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test-tmp)
set(KW_TEST_SANDBOX_SOURCE ${PROJECT_SOURCE_DIR}/tests/support/test_sandbox.cpp)
set(KW_TEST_SANDBOX_PROPERTIES ENVIRONMENT "TMPDIR=${KW_TEST_TMPDIR}" FIXTURES_REQUIRED kw_private_folder)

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
