# Run by CTest around the whole suite: "snapshot" records the state of the
# source checkout before the first test, "compare" fails when a test run has
# added, removed or changed a file of it. Build folders are ignored by git.
#   cmake -DMODE=snapshot|compare -DSOURCE_DIR=... -DRECORD=... -P source_tree_check.cmake

find_package(Git QUIET)
if(NOT GIT_FOUND)
  message("SKIPPED: git is not available")
  return()
endif()
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --is-inside-work-tree
                RESULT_VARIABLE inside OUTPUT_QUIET ERROR_QUIET)
if(NOT inside EQUAL 0)
  message("SKIPPED: ${SOURCE_DIR} is not a git checkout")
  return()
endif()

# The listing names every file that differs from the last commit; the hashes
# of those files catch a test that rewrites a file already changed by hand.
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=all
                OUTPUT_VARIABLE status RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git status failed in ${SOURCE_DIR}")
endif()
set(state "${status}")
string(REGEX MATCHALL "[^\n]+" lines "${status}")
foreach(line IN LISTS lines)
  string(SUBSTRING "${line}" 3 -1 path)
  if(EXISTS "${SOURCE_DIR}/${path}" AND NOT IS_DIRECTORY "${SOURCE_DIR}/${path}")
    file(SHA256 "${SOURCE_DIR}/${path}" hash)
    string(APPEND state "${path} ${hash}\n")
  endif()
endforeach()

if(MODE STREQUAL "snapshot")
  file(WRITE ${RECORD} "${state}")
elseif(MODE STREQUAL "compare")
  if(NOT EXISTS ${RECORD})
    message("SKIPPED: no snapshot of the source tree was taken")
    return()
  endif()
  file(READ ${RECORD} before)
  if(NOT before STREQUAL state)
    message(FATAL_ERROR "the test run changed the source tree ${SOURCE_DIR}:\n"
                        "before:\n${before}\nafter:\n${state}")
  endif()
  message("source tree unchanged")
else()
  message(FATAL_ERROR "MODE must be snapshot or compare")
endif()
