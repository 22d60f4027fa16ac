#!/usr/bin/env bash
# Each man page renders without a warning, and names every option and
# setting its program's --help names.
#   man_test.sh BIN PAGES
set -u
bin=$1 pages=$2 failed=0
for program in tivvel tivvel-pim tivvel-spy; do
  page=$pages/$program.1
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; failed=1; }
  text=$(MANWIDTH=200 MAN_KEEP_FORMATTING= man -l "$page" 2>/dev/null | col -b)
  grep -q "^NAME" <<<"$text" || { echo "FAIL: $page renders no NAME section"; failed=1; }
  for word in $("$bin/$program" --help | grep -oE -- '--[a-z][a-z-]*|TIVVEL_[A-Z_]+' | sort -u); do
    grep -qF -- "$word" <<<"$text" || { echo "FAIL: $page does not name $word (from $program --help)"; failed=1; }
  done
done
exit $failed
