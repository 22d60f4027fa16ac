#!/usr/bin/env bash
# An install into a temporary DESTDIR puts down exactly the expected files;
# the installed tivvel opens its installed help page on F1; the uninstall
# leaves DESTDIR empty.
#   install_test.sh BUILD SOURCE
set -u
build=$1 source=$2 failed=0
tmp=$(mktemp -d)
root=$tmp/root
# cmake --install writes its manifest into the build folder: keep a real one.
manifest=$build/install_manifest.txt
[ -e "$manifest" ] && mv "$manifest" "$tmp/kept_manifest"
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  rm -f "$manifest"
  [ -e "$tmp/kept_manifest" ] && mv "$tmp/kept_manifest" "$manifest"
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failed=1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null || { echo "FAIL: install"; exit 1; }

id=org.example.tivvel
expected=(
  usr/bin/tivvel usr/bin/tivvel-pim usr/bin/tivvel-spy
  usr/share/tivvel/tivvel.html
  usr/share/applications/$id.desktop
  usr/share/metainfo/$id.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/$id.svg
  usr/share/man/man1/tivvel.1 usr/share/man/man1/tivvel-pim.1 usr/share/man/man1/tivvel-spy.1
  usr/share/bash-completion/completions/tivvel-pim
  usr/share/zsh/site-functions/_tivvel-pim
  usr/share/fish/vendor_completions.d/tivvel-pim.fish
)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for shot in "$source"/docs/screenshots/*.png; do expected+=("usr/share/doc/tivvel/screenshots/$(basename "$shot")"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the expected ones (< expected, > installed)"
[ -x "$root/usr/bin/tivvel" ] || fail "tivvel is not executable"

# F1 in the installed program opens the installed page, found beside its binary.
cat > "$tmp/opener" <<'OPENER'
#!/bin/sh
printf '%s\n' "$1" > "$OPENED.part" && mv "$OPENED.part" "$OPENED"
OPENER
chmod +x "$tmp/opener"
export TIVVEL_DISPLAY=headless TIVVEL_RUNTIME=$tmp/runtime TIVVEL_STORE=$tmp/pim.sqlite TIVVEL_OPENER=$tmp/opener
export OPENED=$tmp/opened
unset TIVVEL_HELP
"$root/usr/bin/tivvel" & pid=$!
spy=$root/usr/bin/tivvel-spy
for _ in $(seq 500); do "$spy" idle >/dev/null 2>&1 && break; kill -0 $pid 2>/dev/null || break; sleep 0.02; done
"$spy" key F1 >/dev/null || fail "tivvel-spy key F1"
for _ in $(seq 500); do [ -e "$OPENED" ] && break; sleep 0.02; done
want="file://$(realpath "$root")/usr/share/tivvel/tivvel.html#Main_Contents"
[ "$(cat "$OPENED" 2>/dev/null)" = "$want" ] || fail "F1 opened '$(cat "$OPENED" 2>/dev/null)', not '$want'"
"$spy" key ctrl+q >/dev/null
wait $pid; pid=

# Told another prefix than the install's, it refuses and removes nothing.
if "$source/tools/uninstall" "$manifest" /opt "$root" >/dev/null 2>&1; then fail "uninstall took files outside its prefix"; fi
[ -e "$root/usr/bin/tivvel" ] || fail "a refused uninstall removed files"
"$source/tools/uninstall" "$manifest" /usr "$root" >/dev/null || fail "uninstall"
[ -z "$(ls -A "$root")" ] || fail "uninstall left: $(cd "$root" && find . | sed 1d | tr '\n' ' ')"
exit $failed
