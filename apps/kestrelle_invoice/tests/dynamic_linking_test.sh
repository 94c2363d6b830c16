#!/usr/bin/env bash
# Checks that a program of a dynamically linked build loads the C and C++
# runtimes and each library it is given as shared objects (readelf -d lists
# them as NEEDED), and defines none of the functions those libraries export,
# so that it carries no copy of them and an update of their packages reaches
# it.
#   dynamic_linking_test.sh PROGRAM LIBRARY...   (e.g. libnettle.so)
set -euo pipefail

program=$1
shift
name=$(basename "$program")
status=0
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
defined=$(nm --defined-only "$program" | awk '$2 ~ /^[Tt]$/ { print $3 }' | sort -u)
for library in libc.so libstdc++.so "$@"; do
  if [[ $'\n'$needed != *$'\n'"$library".[0-9]* ]]; then
    echo "FAIL: $name does not load $library; it needs: ${needed//$'\n'/ }" >&2
    status=1
    continue
  fi
  case $library in libc.so | libstdc++.so) continue ;; esac
  path=$(ldd "$program" | awk -v lib="$library" 'index($1, lib ".") == 1 { print $3 }')
  copied=$(comm -12 <(echo "$defined") \
    <(nm -D --defined-only "$path" | awk '$2 == "T" { sub(/@.*/, "", $3); print $3 }' | sort -u) | head -n 5)
  if [ -n "$copied" ]; then
    echo "FAIL: $name carries its own copy of $library functions: ${copied//$'\n'/ }" >&2
    status=1
  fi
done
exit "$status"
