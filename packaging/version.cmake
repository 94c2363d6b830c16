# The version the build carries, from the one release number in VERSION:
#   - a tree unpacked from a release tarball: the version tools/release wrote
#     into its .tarball-version (the release's, or a snapshot's);
#   - a git checkout of the commit tagged vX.Y.Z: X.Y.Z;
#   - any other commit: X.Y.Z~dev+gYYYYMMDD.HASH, the day of the commit (UTC)
#     and its abbreviated hash; "~" sorts it before the release it leads to,
#     for dpkg as for anyone reading it;
#   - without git or a tarball's version: X.Y.Z~dev.
# Sets KESTRELLE_VERSION. Included by CMakeLists.txt after project(), whose
# PROJECT_VERSION is the number in VERSION.

set(KESTRELLE_VERSION "${PROJECT_VERSION}~dev")
if(EXISTS "${PROJECT_SOURCE_DIR}/.tarball-version")
  file(STRINGS "${PROJECT_SOURCE_DIR}/.tarball-version" KESTRELLE_VERSION LIMIT_COUNT 1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/.tarball-version")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE git_dir RESULT_VARIABLE status ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(GIT_FOUND AND status EQUAL 0)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" describe --exact-match --tags
              --match "v${PROJECT_VERSION}" HEAD
      RESULT_VARIABLE tagged OUTPUT_QUIET ERROR_QUIET)
    if(tagged EQUAL 0)
      set(KESTRELLE_VERSION "${PROJECT_VERSION}")
    else()
      set(ENV{TZ} UTC)
      execute_process(
        COMMAND "${GIT_EXECUTABLE}" -C "${PROJECT_SOURCE_DIR}" log -1
                --date=format-local:%Y%m%d --format=%cd.%h HEAD
        OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(KESTRELLE_VERSION "${PROJECT_VERSION}~dev+g${commit}")
    endif()
    # A new commit or a checkout configures again (a new tag does not).
    foreach(path "${git_dir}/logs/HEAD" "${git_dir}/HEAD")
      if(EXISTS "${path}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
      endif()
    endforeach()
  endif()
endif()
if(NOT KESTRELLE_VERSION MATCHES "^${PROJECT_VERSION}(~dev(\\+g[0-9]+\\.[0-9a-f]+)?)?$")
  message(FATAL_ERROR "The version '${KESTRELLE_VERSION}' is not of the release ${PROJECT_VERSION}")
endif()
message(STATUS "kestrelle-invoice version ${KESTRELLE_VERSION}")
