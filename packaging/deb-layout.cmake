# Run by cpack on the installed tree before it packages it
# (CPACK_PRE_BUILD_SCRIPTS). The zsh functions installed in the local
# administrator's folder, site-functions (the default of
# KESTRELLE_ZSH_COMPLETION_DIR), go where zsh on Debian reads a package's:
# /usr/share/zsh/vendor-completions.

set(prefix "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_KESTRELLE_ZSH_COMPLETION_DIR STREQUAL "share/zsh/site-functions"
   AND IS_DIRECTORY "${prefix}/share/zsh/site-functions")
  file(RENAME "${prefix}/share/zsh/site-functions" "${prefix}/share/zsh/vendor-completions")
endif()
