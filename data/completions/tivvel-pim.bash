# bash completion for tivvel-pim: its commands and options, the values of
# --importance and --recurrence, and category names from the store (through
# `tivvel-pim tasks list`, whose last column is the task's categories).

# PROGRAM [STORE]: the store as tivvel-pim finds it; one that does not exist
# has no categories, and a Tab does not make it.
_tivvel_pim_categories() {
  local program=$1 store=${2:-${TIVVEL_STORE:-}} data=$HOME/.local/share
  [[ ${XDG_DATA_HOME:-} == /* ]] && data=$XDG_DATA_HOME
  [[ -n $store ]] || store=$data/tivvel/pim.sqlite
  [[ $store == "~/"* ]] && store=$HOME/${store#"~/"}
  [[ -f $store ]] || return 0
  "$program" --store "$store" tasks list 2>/dev/null |
    awk -F'\t' '{ n = split($NF, names, ","); for (i = 1; i <= n; i++) { gsub(/^ +| +$/, "", names[i]); if (names[i] != "") print names[i] } }' |
    sort -u
}

# PROGRAM: the names of the sync accounts (the first column of `sync list`).
_tivvel_pim_accounts() {
  "$1" sync list 2>/dev/null | cut -f1
}

_tivvel_pim() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits --name=value at "=" into three words.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local valued="--store --importance --categories --start --due --recurrence --note --subject --output
                --due-before --category --text --from --to --user --password-file --password-command --ca-file --interval"
  local -a operands=()
  local i word store=
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ " $valued " == *" $word "* ]]; then
      [[ ${COMP_WORDS[i + 1]-} == = ]] && ((i++))
      ((i++))
      [[ $word == --store ]] && ((i < COMP_CWORD)) && store=${COMP_WORDS[i]}
    elif [[ $word != -* ]]; then
      operands+=("$word")
    fi
  done

  COMPREPLY=()
  case $prev in
    --importance) mapfile -t COMPREPLY < <(compgen -W "low normal high" -- "$cur"); return ;;
    --recurrence) mapfile -t COMPREPLY < <(compgen -W "once daily weekly monthly yearly" -- "$cur"); return ;;
    --from) mapfile -t COMPREPLY < <(compgen -W "icalendar taskwarrior todo.txt" -- "$cur"); return ;;
    --to) mapfile -t COMPREPLY < <(compgen -W "icalendar todo.txt" -- "$cur"); return ;;
    --start | --due | --due-before)
      mapfile -t COMPREPLY < <(compgen -W "today tomorrow yesterday monday tuesday wednesday thursday friday
                                          saturday sunday eom" -- "$cur")
      return ;;
    --store | --output | --password-file | --ca-file) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); compopt -o filenames 2>/dev/null; return ;;
    --categories | --category)
      local name quoted
      while IFS= read -r name; do
        [[ $name == "$cur"* ]] || continue
        printf -v quoted '%q' "$name"
        COMPREPLY+=("$quoted")
      done < <(_tivvel_pim_categories "${COMP_WORDS[0]}" "$store")
      return ;;
    --note | --subject | --text | --user | --password-command | --interval) return ;;
  esac

  local command="${operands[0]-} ${operands[1]-}" options
  case $command in
    "tasks list") options="--json --pending --completed --overdue --due-before --category --text" ;;
    "tasks show") options="--json" ;;
    "tasks add") options="--importance --categories --start --due --complete --recurrence --note" ;;
    "tasks set") options="--subject --importance --categories --start --due --complete --recurrence --note
                            --incomplete --no-start --no-due" ;;
    "export "*) options="--output --to" ;;
    "import "*) options="--from" ;;
    "backup "*) options="--force" ;;
    "trash list" | "sync list" | "sync status") options="--json" ;;
    "sync add") options="--user --password-file --password-command --ca-file --interval" ;;
    "sync remove") options="" ;;
    "sync "*) options="--force-delete --json --watch --interval" ;;
    *) options="" ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--store --help --version $options" -- "$cur")
    return
  fi
  case ${#operands[@]}:${operands[0]-} in
    0:) mapfile -t COMPREPLY < <(compgen -W "tasks export import db demo backup restore trash sync" -- "$cur") ;;
    1:sync) mapfile -t COMPREPLY < <(compgen -W "add remove list status $(_tivvel_pim_accounts "${COMP_WORDS[0]}")" -- "$cur") ;;
    *:sync) [[ ${operands[1]} != add && ${operands[1]} != list && ${operands[1]} != status ]] &&
              mapfile -t COMPREPLY < <(compgen -W "$(_tivvel_pim_accounts "${COMP_WORDS[0]}")" -- "$cur") ;;
    1:tasks) mapfile -t COMPREPLY < <(compgen -W "list show add set complete delete" -- "$cur") ;;
    1:db) mapfile -t COMPREPLY < <(compgen -W "list write" -- "$cur") ;;
    1:trash) mapfile -t COMPREPLY < <(compgen -W "list restore empty" -- "$cur") ;;
    1:import | 1:backup | 1:restore) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); compopt -o filenames 2>/dev/null ;;
  esac
}

complete -F _tivvel_pim tivvel-pim
