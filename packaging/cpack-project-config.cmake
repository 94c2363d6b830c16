# Read by cpack at packaging time. The packaged files, and the package's own
# members, are dated with SOURCE_DATE_EPOCH: the builder's if set, otherwise
# the time the last build recorded (the last commit's), so that packaging the
# same build twice, or the same commit in another folder, gives the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND EXISTS "${CPACK_KESTRELLE_SOURCE_DATE_FILE}")
  file(READ "${CPACK_KESTRELLE_SOURCE_DATE_FILE}" epoch)
  string(STRIP "${epoch}" epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
