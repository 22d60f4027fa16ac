# Types a command line and a Tab into an interactive zsh in a pseudo-terminal
# (its completion system loaded from FOLDER) and prints what the terminal
# showed, up to a marker printed after the completion.
#   zsh -f zsh_complete.zsh FOLDER LINE
zmodload zsh/zpty
folder=$1 line=$2
out=
# Reads what the shell shows until it prints WORD (the test's own
# time limit ends a shell that never shows it).
read_until() {
  local chunk
  until [[ $out == *$1$'\r'* ]]; do
    if zpty -r -t shell chunk; then out+=$chunk; else sleep 0.01; fi
  done
}
zpty shell zsh -f -i
zpty -w shell "PS1='> '; fpath=($folder \$fpath); autoload -U compinit; compinit -u -D; LISTMAX=1000; setopt autolist nobeep; stty columns 1000"
# Keys typed before the prompt is up may be dropped: wait for it.
zpty -w shell 'print READ""Y'
read_until READY
out=
zpty -w -n shell "$line"$'\t'
# Then the line is wiped (Ctrl-E, Ctrl-U) and a marker printed: what zle
# showed for the Tab comes before it.
zpty -w shell $'\x05\x15print END""MARK'
read_until ENDMARK
zpty -d shell
print -r -- "$out"
