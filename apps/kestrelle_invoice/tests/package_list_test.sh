#!/usr/bin/env bash
# tools/packages is the one list of the Debian packages the scripts install:
# its build and check groups must be debian/control's Build-Depends (those
# marked <!nocheck> in check), its installed-test group the Depends of
# debian/tests/control, and every group a script asks for must be there.
#   package_list_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

failed=0
# Compares two lists of names, whatever their order.
same() {
  local what=$1 expected found
  expected=$(tr ' ' '\n' <<<"$2" | grep . | sort)
  found=$(tr ' ' '\n' <<<"$3" | grep . | sort)
  if [ "$expected" != "$found" ]; then
    echo "$what differ:"
    diff <(echo "$expected") <(echo "$found") | sed -n 's/^</  only in debian\/:/p; s/^>/  only in tools\/packages:/p'
    failed=1
  fi
}

# The names of a control field's relations, versions and commas dropped,
# the ones marked <!nocheck> with "!" before them and those marked <cross>
# with "+". debhelper-compat is
# debhelper's own level, which the package group installs as debhelper.
field() {
  awk -v field="$2" '
    $0 ~ "^" field ":" { on = 1; sub("^" field ":", ""); print; next }
    on && /^[ \t]/ { print; next }
    { on = 0 }' "$1" |
    tr ',' '\n' | sed -e 's/([^)]*)//g' |
    awk 'NF { print (/<!nocheck>/ ? "!" : /<cross>/ ? "+" : "") $1 }' | grep -v '^debhelper-compat$'
}

depends=$(field debian/control Build-Depends)
same "Build-Depends and the build group" "$(grep -v '^[!+]' <<<"$depends")" \
  "$(tools/ensure-packages --list build)"
same "Build-Depends <!nocheck> and the check group" "$(sed -n 's/^!//p' <<<"$depends")" \
  "$(tools/ensure-packages --list check)"
same "Build-Depends <cross> and the cross group" "$(sed -n 's/^+//p' <<<"$depends")" \
  "$(tools/ensure-packages --list cross)"
same "debian/tests/control's Depends and the installed-test group" \
  "$(field debian/tests/control Depends | grep -v '^@$')" "$(tools/ensure-packages --list installed-test)"

# Every group a script names is in the list.
scripts=$(grep -lr --exclude=ensure-packages --exclude=packages 'tools/ensure-packages' tools bench)
while IFS= read -r groups; do
  # shellcheck disable=SC2086  # the groups are words
  tools/ensure-packages --list $groups >/dev/null || failed=1
done < <(grep -hv '^ *#' $scripts | sed -n 's/.*tools\/ensure-packages \([a-z0-9 -]*\).*/\1/p')

# The two packages describe themselves in the same words: the CPack one reads
# packaging/description, and debian/control carries it after its summary line.
control_description=$(awk '/^Description:/ { on = 1; next } on && /^ / { print substr($0, 2); next }
  { on = 0 }' debian/control)
if [ "$control_description" != "$(cat packaging/description)" ]; then
  echo "debian/control's Description differs from packaging/description:"
  diff <(cat packaging/description) <(echo "$control_description") || true
  failed=1
fi

# The Debian package is of the release VERSION names, or of a snapshot
# leading up to it (tools/debian-package packages one for a commit that is
# not the release).
debian_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if ! [[ ${debian_version%-*} =~ ^$(sed 's/\./\\./g' VERSION)(~dev\+g[0-9]+\.[0-9a-f]+)?$ ]]; then
  echo "debian/changelog's version $debian_version is not of the release $(cat VERSION) in VERSION"
  failed=1
fi

exit "$failed"
