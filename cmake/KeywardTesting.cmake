# Test executables: GoogleTest binaries discovered by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# kw_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [OWN_MAIN])
# OWN_MAIN: the sources bring their own main() (the GUI tests start wx themselves).
function(kw_add_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Threads::Threads)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()
