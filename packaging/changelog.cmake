# Writes the package's changelog.gz: the entry the configure step made from
# packaging/changelog.in (its programs named), dated with the
# recorded source time, compressed as Debian does (gzip -9n: no name, no time).
#   cmake -DTEMPLATE=... -DEPOCH_FILE=...
#         -DOUTPUT=.../changelog.gz -P changelog.cmake

file(READ "${EPOCH_FILE}" epoch)
string(STRIP "${epoch}" epoch)
# string(TIMESTAMP) takes its time from SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
get_filename_component(dir "${OUTPUT}" DIRECTORY)
configure_file("${TEMPLATE}" "${dir}/changelog" @ONLY)
execute_process(COMMAND gzip -9n -c "${dir}/changelog" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${dir}/changelog")
endif()
