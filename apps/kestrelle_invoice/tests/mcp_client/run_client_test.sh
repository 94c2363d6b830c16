#!/bin/sh
# Runs the SDK client session when Node.js and the SDK that npm ci installs
# here are both present. A build without a network (a Debian package build)
# has neither; the test then says what is missing and exits 77, which ctest
# reports as skipped rather than passed.
#   run_client_test.sh NODE SERVER CLI COMPILE_PDF_BYTES EINVOICE_CLI
# CLIENT_SCRIPT names another script of this folder to run with the
# arguments after NODE (schema_test.mjs: SERVER EINVOICE_CLI).
set -eu
node=$1
shift
here=$(dirname "$0")
if [ -z "$node" ] || ! [ -x "$node" ]; then
  echo "skipped: Node.js (node) was not found when the build was configured"
  exit 77
fi
if ! [ -f "$here/node_modules/@modelcontextprotocol/sdk/package.json" ]; then
  echo "skipped: the MCP SDK client is not installed; run 'npm ci' in $here"
  exit 77
fi
cd "$here"
exec "$node" "${CLIENT_SCRIPT:-mcp_client_test.mjs}" "$@"
