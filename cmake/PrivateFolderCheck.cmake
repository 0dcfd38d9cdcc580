# cmake -DMODE=prepare|check -DFOLDER=<the tests' temporary folder> -DRECORD=<file> -DFIXTURE=<name>
#       -DCTEST=<ctest> -DBUILD=<build folder> -P PrivateFolderCheck.cmake
# Run with the environment of whoever runs the tests, whose private folder is that of their own TMPDIR.
# prepare: the tests' temporary folder exists and is empty; RECORD holds how the user's private folder
#   stands (or that there is none).
# check: every test of the build runs in the tests' temporary folder and before this check (the
#   ENVIRONMENT and FIXTURES_REQUIRED of KW_TEST_SANDBOX_PROPERTIES); the program's private folders in
#   the tests' temporary folder ("zel-keyward-*") hold no file, so every test wrote only into its own
#   sandbox; and the user's private folder stands as RECORD says.

# The private folder of the user who runs the tests, as the program names it.
function(users_private_folder out)
  set(base "$ENV{TMPDIR}")
  if(base STREQUAL "")
    set(base /tmp)
  endif()
  string(REGEX REPLACE "/+$" "" base "${base}")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${base}/zel-keyward-${uid}" PARENT_SCOPE)
endfunction()

# One line for the folder and each thing in it: its path, its time of change and, for a file, its size
# and digest; "absent" when there is no such folder.
function(folder_state folder out)
  if(NOT IS_DIRECTORY "${folder}")
    set(${out} "${folder}: absent" PARENT_SCOPE)
    return()
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${folder}/*")
  list(SORT entries)
  set(lines)
  foreach(entry IN ITEMS "${folder}" LISTS entries)
    file(TIMESTAMP "${entry}" changed "%Y-%m-%d %H:%M:%S")
    if(IS_DIRECTORY "${entry}")
      list(APPEND lines "${entry}/ changed ${changed}")
    else()
      file(SIZE "${entry}" size)
      file(SHA256 "${entry}" digest)
      list(APPEND lines "${entry} changed ${changed}, ${size} bytes, sha256 ${digest}")
    endif()
  endforeach()
  list(JOIN lines "\n" state)
  set(${out} "${state}" PARENT_SCOPE)
endfunction()

# The tests of the build that could write outside the tests' temporary folder or after this check: all
# but the fixture's own two without the sandbox's environment (its last TMPDIR counts) or fixture. A test
# without a command (the stand-in CMake leaves for a test program that was not built) runs nothing.
function(tests_outside_the_sandbox out)
  execute_process(COMMAND "${CTEST}" --show-only=json-v1
                  COMMAND jq -r --arg fixture "${FIXTURE}" --arg tmpdir "TMPDIR=${FOLDER}" [=[
                    def property($name): [.properties[]? | select(.name == $name) | .value] | flatten;
                    .tests[]
                    | select(.command != null)
                    | select(any(property("FIXTURES_SETUP", "FIXTURES_CLEANUP")[]; . == $fixture) | not)
                    | select((any(property("FIXTURES_REQUIRED")[]; . == $fixture) | not)
                             or ([property("ENVIRONMENT")[] | select(startswith("TMPDIR="))] | last) != $tmpdir)
                    | .name]=]
                  WORKING_DIRECTORY "${BUILD}" OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" names "${names}")
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

users_private_folder(private_folder)
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
  folder_state("${private_folder}" state)
  file(WRITE "${RECORD}" "${state}")
elseif(MODE STREQUAL "check")
  set(faults)
  tests_outside_the_sandbox(outside)
  if(outside)
    list(JOIN outside "\n  " listing)
    string(APPEND faults "Tests that could write the user's private folder (run them with "
           "KW_TEST_SANDBOX_PROPERTIES, or by kw_add_command_test):\n  ${listing}\n")
  endif()

  file(GLOB_RECURSE left LIST_DIRECTORIES false "${FOLDER}/zel-keyward-*/*")
  if(left)
    list(JOIN left "\n  " listing)
    string(APPEND faults "Tests left files in the private folder of the tests' temporary folder (a test "
           "that runs a command must run it in a sandbox of its own: kw_add_command_test):\n  ${listing}\n")
  endif()

  if(NOT EXISTS "${RECORD}")
    message(FATAL_ERROR "No record of the user's private folder: private_folder_prepare did not run")
  endif()
  file(READ "${RECORD}" before)
  folder_state("${private_folder}" after)
  if(NOT after STREQUAL before)
    string(REPLACE "\n" ";" was "${before}")
    string(REPLACE "\n" ";" now "${after}")
    set(gone ${was})
    list(REMOVE_ITEM gone ${now})
    list(REMOVE_ITEM now ${was})
    list(JOIN gone "\n  " gone)
    list(JOIN now "\n  " now)
    string(APPEND faults "The user's private folder changed while the tests ran (a test wrote it, or the "
           "program ran meanwhile). What differs, before:\n  ${gone}\nafter:\n  ${now}\n")
  endif()

  if(faults)
    message(FATAL_ERROR "${faults}")
  endif()
  message(STATUS "Every test runs in the tests' temporary folder and before this check, none left a file "
                 "in the private folder of ${FOLDER}, and ${private_folder} is as it was")
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
