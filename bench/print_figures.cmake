# Prints the "figure: " and "check: " lines of the benchmarks in a ctest log, under each benchmark's name.
# Usage: cmake -DLOG=<build>/Testing/Temporary/LastTest.log -P print_figures.cmake
# While its post-test command runs, ctest still writes the run's log under the name with ".tmp"; the
# plain name holds the run before.
if(EXISTS "${LOG}.tmp")
  set(LOG "${LOG}.tmp")
elseif(NOT EXISTS "${LOG}")
  return()
endif()
# A console reporter may leave a colour reset in front of a line (file(STRINGS) drops its escape).
string(ASCII 27 escape)
file(STRINGS "${LOG}" lines REGEX "^(${escape}?\\[[0-9]*m)*(figure: |check: )|^[0-9]+/[0-9]+ Test: ")
# Out before the lines are walked: an open bracket would hold a list's elements together.
string(REGEX REPLACE "${escape}?\\[[0-9]*m" "" lines "${lines}")
set(report "")
set(test "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
    set(test "${CMAKE_MATCH_1}")
  else()
    if(NOT test STREQUAL "")
      string(APPEND report "\n${test}\n")
      set(test "")
    endif()
    string(APPEND report "  ${line}\n")
  endif()
endforeach()
# On standard output: ctest shows what its post-test command prints there.
if(NOT report STREQUAL "")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "\nBenchmark figures${report}")
endif()
