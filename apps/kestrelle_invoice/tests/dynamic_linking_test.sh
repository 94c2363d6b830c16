#!/usr/bin/env bash
# Checks that each program of a dynamically linked build loads the C and C++
# runtimes, Nettle and utf8proc as shared libraries (readelf -d lists them as
# NEEDED) and carries no copy of Nettle's or utf8proc's functions, so that an
# update of those packages reaches it.
#   dynamic_linking_test.sh PROGRAM...
set -euo pipefail

status=0
for program in "$@"; do
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
  for library in libc.so libstdc++.so libnettle.so libutf8proc.so; do
    if [[ $'\n'$needed != *$'\n'"$library".[0-9]* ]]; then
      echo "FAIL: $(basename "$program") does not load $library; it needs: ${needed//$'\n'/ }" >&2
      status=1
    fi
  done
  copied=$(nm --defined-only "$program" | awk '$2 ~ /^[Tt]$/ && $3 ~ /^(nettle_|utf8proc_)/ { print $3 }')
  if [ -n "$copied" ]; then
    echo "FAIL: $(basename "$program") carries its own copy of: ${copied//$'\n'/ }" >&2
    status=1
  fi
done
exit "$status"
