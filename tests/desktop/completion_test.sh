#!/usr/bin/env bash
# tivvel-pim's completion, loaded by the shell it is for: the commands after
# "tasks", the values of --importance, options, and the category names of the
# store given with --store.
#   completion_test.sh bash|zsh|fish TIVVEL_PIM COMPLETIONS
set -u
shell=$1 pim=$2 completions=$3 failed=0
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
store=$tmp/pim.sqlite
"$pim" --store "$store" tasks add "Pay rent" --categories "Home, Finance" >/dev/null &&
  "$pim" --store "$store" tasks add "Report" --categories Work >/dev/null || { echo "FAIL: making the store"; exit 1; }
PATH=$(dirname "$pim"):$PATH
export PATH

# What the shell offers for a command line ending in WORD (bash, fish: as
# words; zsh: as the terminal shows them).
offers() {
  case $shell in
    bash)
      bash --norc -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tivvel_pim; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$completions/tivvel-pim.bash" tivvel-pim "$@" ;;
    fish)
      local line="tivvel-pim" w
      for w in "$@"; do line+=" $w"; done
      fish --no-config -c 'source $argv[1]; complete -C$argv[2]' "$completions/tivvel-pim.fish" "$line" | cut -f1 ;;
    zsh)
      local line="tivvel-pim" w
      for w in "$@"; do line+=" $w"; done
      zsh -f "$(dirname "$0")/zsh_complete.zsh" "$completions" "$line" | sed -E 's/\x1b\[[0-9;?]*[A-Za-z]/ /g' | tr -s ' \r' '\n' ;;
  esac
}
expect() {
  local want=$1; shift
  local got
  got=$(offers "$@")
  for word in $want; do
    grep -qx -- "$word" <<<"$got" || { echo "FAIL: $shell: 'tivvel-pim $*' does not offer $word; it offers: $(tr '\n' ' ' <<<"$got")"; failed=1; }
  done
}
expect "tasks export import db demo" ""
expect "list show add set complete delete" tasks ""
expect "low normal high" tasks add Subject --importance ""
expect "--importance --categories --due" tasks add Subject --
expect "Home Finance Work" --store "$store" tasks add Subject --categories ""
expect "backup restore" ""
expect "--pending --completed --overdue --due-before --category --text" tasks list --
expect "Home Finance Work" --store "$store" tasks list --category ""
expect "taskwarrior todo.txt" import --from ""
expect "tomorrow eom" tasks add Subject --due ""
expect "sync" ""
expect "add remove list status" sync ""
expect "--user --password-file --password-command --ca-file" sync add home https://example.org/ --
# Account names from the accounts file, made here as tivvel-pim writes it.
mkdir -p "$tmp/config/tivvel" && printf '[home]\nurl = http://127.0.0.1:1/\n\n[work-list]\nurl = http://127.0.0.1:1/w/\n' >"$tmp/config/tivvel/sync.conf"
XDG_CONFIG_HOME=$tmp/config expect "home work-list" sync remove ""
XDG_CONFIG_HOME=$tmp/config expect "home work-list" sync ""
XDG_CONFIG_HOME=$tmp/config expect "--force-delete --json --watch --interval" sync home --
# bash hands "--name=value" over as three words.
# The default store, when it exists; one that does not is not made by a Tab.
TIVVEL_STORE=$store expect "Home Finance Work" tasks add Subject --categories ""
for given in yes no; do
  store_words=()
  [ $given = yes ] && store_words=(--store "$tmp/none.sqlite")
  got=$(TIVVEL_STORE=$tmp/none.sqlite offers "${store_words[@]}" tasks add Subject --categories "")
  if grep -qx -- Home <<<"$got"; then echo "FAIL: $shell: categories offered from a store that does not exist"; failed=1; fi
  [ ! -e "$tmp/none.sqlite" ] || { echo "FAIL: $shell: a Tab made the store $tmp/none.sqlite"; failed=1; rm -f "$tmp"/none.sqlite*; }
done
[ "$shell" != bash ] || expect "Home Finance Work" --store = "$store" tasks add Subject --categories = ""
[ "$shell" != bash ] || bash --norc -c 'source "$1"; complete -p tivvel-pim' _ "$completions/tivvel-pim.bash" >/dev/null ||
  { echo "FAIL: bash: the completion is not registered for tivvel-pim"; failed=1; }
exit $failed
