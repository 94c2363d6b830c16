#!/usr/bin/env bash
# Tells a developer when apps/kestrelle_invoice/startup_order.txt no longer
# matches the program. The link skips names it does not find, so a stale list
# never changes what the program does; it only lets the start-up gain rot
# away unseen, as code is renamed or added. Two signs of that fail this test:
#  - many listed names the executable no longer defines;
#  - functions of the project's own code that a command runs and the list
#    leaves out (found by running every command with its defaults under
#    valgrind's callgrind, which names each function executed).
# The C library's internals are left out of the second count: which variants
# of its string functions run depends on the processor.
#
# Usage: startup_order_test.sh EXECUTABLE ORDER_FILE LIBRARY...
set -euo pipefail
bin=$1
list=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -v '^#' "$list" | sort -u >"$work/listed"
nm "$bin" | awk 'NF == 3 {print $3}' | sort -u >"$work/defined"
comm -23 "$work/listed" "$work/defined" >"$work/missing"
nm --defined-only "$@" | awk '$2 ~ /^[tT]$/ {print $3}' | sort -u >"$work/own"

# Every command the help lists, and the run without one.
mapfile -t commands < <("$bin" --help |
  awk '/^Commands:/ {on = 1; next} on && NF == 0 {exit} on && $1 != "help" {print $1}')
for command in "" "${commands[@]}"; do
  # shellcheck disable=SC2086  # no command is no word
  valgrind -q --tool=callgrind --demangle=no --callgrind-out-file="$work/run.${command:-none}" \
    "$bin" $command </dev/null >/dev/null 2>&1 || true
done
cat "$work"/run.* | sed -nE 's/^c?fn=\([0-9]+\) (.*)/\1/p' | sort -u >"$work/reached"
comm -12 "$work/reached" "$work/own" | comm -23 - "$work/listed" >"$work/unlisted"

listed=$(wc -l <"$work/listed")
missing=$(wc -l <"$work/missing")
own_reached=$(comm -12 "$work/reached" "$work/own" | wc -l)
unlisted=$(wc -l <"$work/unlisted")
echo "$missing of $listed listed names are not in the executable;" \
  "$unlisted of the $own_reached own functions that ${#commands[@]} commands run are not listed"
# A compiler of another version names a few clones differently, which costs
# little; a tenth of either is the list falling behind the code.
if [ $((missing * 10)) -gt "$listed" ] || [ $((unlisted * 10)) -gt "$own_reached" ] ||
  [ "$own_reached" -eq 0 ]; then
  echo "Not in the executable:"
  sed 's/^/  /' "$work/missing"
  echo "Run but not listed:"
  sed 's/^/  /' "$work/unlisted"
  echo "The start-up order is stale: run tools/startup-order and commit the list."
  exit 1
fi
