#!/bin/sh
# Runs the MCP Inspector's command line against the tool server when Node.js
# and the Inspector that npm ci installs here are both present. A build
# without a network (a Debian package build) has neither; the test then says
# what is missing and exits 77, which ctest reports as skipped.
#   run_inspector_test.sh NODE SERVER
set -eu
node=$1
shift
here=$(dirname "$0")
if [ -z "$node" ] || ! [ -x "$node" ]; then
  echo "skipped: Node.js (node) was not found when the build was configured"
  exit 77
fi
if ! [ -x "$here/node_modules/.bin/mcp-inspector" ]; then
  echo "skipped: the MCP Inspector is not installed; run 'npm ci' in $here"
  exit 77
fi
cd "$here"
exec "$node" inspector_test.mjs "$@"
