# Records the time that every dated part of the build and the package carries
# (the manual page's date, the changelog entry, the times of the packaged
# files), so that the same commit always gives the same files:
# SOURCE_DATE_EPOCH when the builder sets it, otherwise the time of the last
# commit, otherwise the time CMakeLists.txt was last changed.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P source-date-epoch.cmake
# OUTPUT is rewritten only when the time changes, so that what depends on it
# is rebuilt only then.

if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
                  RESULT_VARIABLE git_status OUTPUT_VARIABLE epoch ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT git_status EQUAL 0 OR epoch STREQUAL "")
    file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '${epoch}'")
endif()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${epoch}\n")
  file(WRITE "${OUTPUT}" "${epoch}\n")
endif()
