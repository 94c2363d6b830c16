#!/bin/sh
# Runs a Node.js script of a test folder when Node.js and the npm packages
# that npm ci installs in that folder are both present. A build without a
# network (a Debian package build) has neither; the test then says what is
# missing and exits 77, which ctest reports as skipped rather than passed.
#   run_node_test.sh NODE FOLDER INSTALLED WHAT SCRIPT [ARGUMENT...]
# INSTALLED is a file under FOLDER that npm ci makes, WHAT names what it
# installs; SCRIPT, a script of FOLDER, runs with the ARGUMENTs.
set -eu
node=$1
folder=$2
installed=$3
what=$4
script=$5
shift 5
if [ -z "$node" ] || ! [ -x "$node" ]; then
  echo "skipped: Node.js (node) was not found when the build was configured"
  exit 77
fi
if ! [ -e "$folder/$installed" ]; then
  echo "skipped: $what is not installed; run 'npm ci' in $folder"
  exit 77
fi
cd "$folder"
exec "$node" "$script" "$@"
