#!/usr/bin/env bash
# Every program prints "NAME VERSION" for --version; tivvel's --help and
# --version print and exit without starting the device: no endpoint appears
# in its sockets' folder, and no display is opened. The About dialog's
# product line, a text of its own, says the same version and release date.
#   version_test.sh BIN VERSION RELEASE_DATE DIALOGS.rc
set -u
bin=$1 version=$2 released=$3 dialogs=$4 failed=0
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; failed=1; }
for program in tivvel tivvel-pim tivvel-spy; do
  out=$("$bin/$program" --version 2>&1) || fail "$program --version exits $?"
  [ "$out" = "$program $version" ] || fail "$program --version printed '$out', not '$program $version'"
done
for option in --help --version; do
  # Were the device to start, it would run headless until killed.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY TIVVEL_DISPLAY=headless TIVVEL_RUNTIME="$tmp/runtime" \
        TIVVEL_STORE="$tmp/store.sqlite" timeout 20 "$bin/tivvel" $option 2>&1)
  code=$?
  [ $code -eq 0 ] || fail "tivvel $option exits $code"
  [ -n "$out" ] || fail "tivvel $option printed nothing"
  [ ! -e "$tmp/runtime" ] || fail "tivvel $option made the device's sockets folder: it started"
  [ ! -e "$tmp/store.sqlite" ] || fail "tivvel $option opened the store"
done
about="Tivvel $version, $(LC_ALL=C date -d "$released" '+%-d %b %Y')"
grep -qF "\"$about\\n" "$dialogs" || fail "the About dialog does not say '$about'"
exit $failed
