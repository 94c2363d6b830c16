# Run by cpack after it has written each package (CPACK_POST_BUILD_SCRIPTS).
# CPack gives the three members of a .deb (debian-binary, control.tar.gz,
# data.tar.gz) the modes of the temporary files it wrote them from, so they
# follow the umask of whoever packages. The members are put together again
# by ar in its deterministic mode: owner 0, group 0, mode 0644 and time 0,
# whatever the umask, in the order dpkg requires.

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  set(dir "${deb}.members")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${CPACK_KESTRELLE_AR}" t "${deb}" OUTPUT_VARIABLE members
                  COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${members}" members)
  string(REPLACE "\n" ";" members "${members}")
  execute_process(COMMAND "${CPACK_KESTRELLE_AR}" x "${deb}" WORKING_DIRECTORY "${dir}"
                  COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE "${deb}")
  execute_process(COMMAND "${CPACK_KESTRELLE_AR}" qcDS "${deb}" ${members}
                  WORKING_DIRECTORY "${dir}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${dir}")
endforeach()
