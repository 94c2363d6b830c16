#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its control fields and
# file list, unpacks it into a scratch root and runs the program from there.
#   debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail

build_dir=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
shopt -s nullglob
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, found: ${debs[*]:-none}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "kestrelle-invoice_${version}_${arch}.deb" ] ||
  fail "unexpected package file name $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kestrelle-invoice ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  fail "Maintainer is not 'Name <address>': $(field Maintainer)"
description=$(field Description)
[ -n "${description%%$'\n'*}" ] || fail "the Description has no summary line"
# The executable is static: it needs no shared library, not even libc's.
[ -z "$(field Depends)" ] || fail "Depends: $(field Depends)"
[ -z "$(field Pre-Depends)" ] || fail "Pre-Depends: $(field Pre-Depends)"

# Regular files only, without the leading "./"; directories vary with the
# CPack version and say nothing about what is shipped.
dpkg-deb --fsys-tarfile "$deb" | tar -tvf - | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
  sort >"$work/files"
cat >"$work/expected" <<'LIST'
usr/bin/kestrelle-invoice
usr/bin/kestrelle-invoice-mcp
usr/share/bash-completion/completions/kestrelle-invoice
usr/share/fish/vendor_completions.d/kestrelle-invoice.fish
usr/share/man/man1/kestrelle-invoice-mcp.1
usr/share/man/man1/kestrelle-invoice.1
usr/share/zsh/vendor-completions/_kestrelle-invoice
LIST
diff -u "$work/expected" "$work/files" >&2 || fail "the package's file list differs (expected first)"

root=$work/root
dpkg -x "$deb" "$root"
binary=$root/usr/bin/kestrelle-invoice
[ -x "$binary" ] || fail "the installed program is not executable"
if readelf -d "$binary" | grep -q NEEDED; then
  readelf -d "$binary" >&2
  fail "the installed program needs shared libraries the package does not declare"
fi

status=0
"$binary" status >"$work/status.out" 2>"$work/status.err" || status=$?
[ "$status" -eq 0 ] || fail "status exited with $status: $(cat "$work/status.err")"
[ ! -s "$work/status.err" ] || fail "status wrote to standard error: $(cat "$work/status.err")"
rule=$(printf '=%.0s' {1..80})
[ "$(sed -n 2p "$work/status.out")" = "$rule" ] || fail "status does not open with its rule"
title=" 📄 VELDMORAN KESTRELLE INVOICING & NIC E-WAY GATEWAY — STATUS & TELEMETRY"
[ "$(sed -n 3p "$work/status.out")" = "$title" ] ||
  fail "first framed line of status: $(sed -n 3p "$work/status.out")"

echo "package $(basename "$deb") is well formed and its program runs"
