#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks its control fields and
# file list, has lintian check it, packages again to see the same bytes, unpacks
# it into a scratch root and runs the program from there; last, installs the
# build tree under a prefix other than /usr.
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

# package DIR UMASK
package() {
  if ! (umask "$2" && cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$1") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack could not build the package"
  fi
}

package "$work/out" 022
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
# The static link copies these source packages' code into the programs, and
# Debian wants each named with the version that was used: in Built-Using
# those whose licence requires their source to stay available, in
# Static-Built-Using the rest.
names() { grep -oE '(^|, )[a-z0-9.+-]+ \(= [^)]+\)' <<<"$1" | sed -E 's/^, //; s/ .*//' | tr '\n' ' '; }
[ "$(names "$(field Built-Using)")" = "glibc nettle " ] ||
  fail "Built-Using: $(field Built-Using)"
[ "$(names "$(field Static-Built-Using)")" = "gcc-12 nlohmann-json3 utf8proc " ] ||
  fail "Static-Built-Using: $(field Static-Built-Using)"
for name in Built-Using Static-Built-Using; do
  [[ ", $(field $name)," != *", ,"* ]] || fail "$name has an empty entry: $(field $name)"
done
# kestrelle-invoice is static and needs no shared library, not even libc's;
# kestrelle-einvoice and the tool server load simdjson, which Debian ships
# only as a shared library, and dpkg-shlibdeps names what they need.
[[ "$(field Depends)" == *libsimdjson* ]] || fail "Depends: $(field Depends)"
# The programs open the tax invoice renderer's module only when they render,
# so no program names its libraries; dpkg-shlibdeps reads them from the
# module itself.
for library in libharfbuzz0b libharfbuzz-subset0 libdeflate0 zlib1g; do
  [[ "$(field Depends)" == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
# The fonts tax invoices are set in are read at run time, and fontconfig,
# which finds them, is opened then.
for font in fonts-dejavu-core fonts-noto-core libfontconfig1; do
  [[ ", $(field Depends)," == *", $font,"* ]] || fail "Depends lacks $font: $(field Depends)"
done
[ -z "$(field Pre-Depends)" ] || fail "Pre-Depends: $(field Pre-Depends)"
# Chinese, Japanese and Korean text needs Noto CJK, which the package
# recommends rather than depends on.
[ "$(field Recommends)" = "fonts-noto-cjk" ] || fail "Recommends: $(field Recommends)"

# Regular files only, without the leading "./"; directories vary with the
# CPack version and say nothing about what is shipped.
dpkg-deb --fsys-tarfile "$deb" | tar -tvf - | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
  sort >"$work/files"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cat >"$work/expected" <<LIST
usr/bin/kestrelle-einvoice
usr/bin/kestrelle-invoice
usr/bin/kestrelle-invoice-mcp
usr/lib/$multiarch/kestrelle-invoice/tax-invoice-renderer.so
usr/share/bash-completion/completions/kestrelle-einvoice
usr/share/bash-completion/completions/kestrelle-invoice
usr/share/doc/kestrelle-invoice/README.md.gz
usr/share/doc/kestrelle-invoice/changelog.gz
usr/share/doc/kestrelle-invoice/copyright
usr/share/doc/kestrelle-invoice/docs/tax-invoice-sample.png
usr/share/fish/vendor_completions.d/kestrelle-einvoice.fish
usr/share/fish/vendor_completions.d/kestrelle-invoice.fish
usr/share/lintian/overrides/kestrelle-invoice
usr/share/man/man1/kestrelle-einvoice.1.gz
usr/share/man/man1/kestrelle-invoice-mcp.1.gz
usr/share/man/man1/kestrelle-invoice.1.gz
usr/share/zsh/vendor-completions/_kestrelle-einvoice
usr/share/zsh/vendor-completions/_kestrelle-invoice
LIST
diff -u "$work/expected" "$work/files" >&2 || fail "the package's file list differs (expected first)"

# Nothing but the overridden tags, at every level lintian has.
for deb in "${debs[@]}"; do
  "$(dirname "$0")/../../../tools/lintian-check" "$deb" >&2 ||
    fail "lintian finds fault with $(basename "$deb")"
done

# The same build packaged again a second later, and under a umask that lets
# the group write, must give the same bytes: every time in the package comes
# from SOURCE_DATE_EPOCH or the recorded commit time, and every mode is set.
sleep 1
package "$work/again" 002
if ! cmp "$deb" "$work/again/$(basename "$deb")" >&2; then
  fail "packaging the same build again under umask 002 gave a different package"
fi

root=$work/root
dpkg -x "$deb" "$root"
binary=$root/usr/bin/kestrelle-invoice
[ -x "$binary" ] || fail "the installed program is not executable"
if readelf -d "$binary" | grep -q NEEDED; then
  readelf -d "$binary" >&2
  fail "the installed program needs shared libraries the package does not declare"
fi

# Compressed as gzip -9n does: no file name and a zero time in the header,
# or the same page compressed twice would differ.
while IFS= read -r -d '' gz; do
  flags=$(od -An -tu1 -j3 -N1 "$gz" | tr -d ' ')
  mtime=$(od -An -tu4 -j4 -N4 "$gz" | tr -d ' ')
  [ $((flags & 8)) -eq 0 ] && [ "$mtime" -eq 0 ] ||
    fail "${gz#"$root"/} records its name or time (flags $flags, time $mtime)"
done < <(find "$root" -name '*.gz' -print0)

status=0
"$binary" status >"$work/status.out" 2>"$work/status.err" || status=$?
[ "$status" -eq 0 ] || fail "status exited with $status: $(cat "$work/status.err")"
[ ! -s "$work/status.err" ] || fail "status wrote to standard error: $(cat "$work/status.err")"
rule=$(printf '=%.0s' {1..80})
[ "$(sed -n 2p "$work/status.out")" = "$rule" ] || fail "status does not open with its rule"
title=" 📄 VELDMORAN KESTRELLE INVOICING & NIC E-WAY GATEWAY — STATUS & TELEMETRY"
[ "$(sed -n 3p "$work/status.out")" = "$title" ] ||
  fail "first framed line of status: $(sed -n 3p "$work/status.out")"

# Under another prefix the zsh function goes where zsh looks for the local
# administrator's functions (on Debian, /usr/local/share/zsh/site-functions).
cmake --install "$build_dir" --prefix "$work/local" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
[ -f "$work/local/share/zsh/site-functions/_kestrelle-invoice" ] ||
  fail "a /usr/local style install puts the zsh completion elsewhere"
[ ! -e "$work/local/share/lintian" ] || fail "a /usr/local style install ships the lintian override"

# Installed under either prefix, a program finds the renderer's module
# through its run path, relative to where the program is.
for prefix in "$root/usr" "$work/local"; do
  "$prefix/bin/kestrelle-einvoice" pdf -o "$work/installed.pdf" \
    "$(dirname "$0")/einvoice/interstate.json" >"$work/pdf.out" 2>&1 ||
    fail "the installed pdf command under ${prefix#"$work"/} failed: $(cat "$work/pdf.out")"
  [ "$(head -c 5 "$work/installed.pdf")" = "%PDF-" ] || fail "no PDF from ${prefix#"$work"/}"
  rm "$work/installed.pdf"
done

echo "package $(basename "$deb") is well formed and its program runs"
