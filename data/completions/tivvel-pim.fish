# fish completion for tivvel-pim: its commands and options, the values of
# --importance and --recurrence, and category names from the store (through
# `tivvel-pim tasks list`, whose last column is the task's categories).

# The store as tivvel-pim finds it; one that does not exist has no
# categories, and a Tab does not make it.
function __tivvel_pim_categories
    set -l words (commandline -opc)
    set -l store $TIVVEL_STORE
    if set -l i (contains -i -- --store $words); and test $i -lt (count $words)
        set store $words[(math $i + 1)]
    end
    if test -z "$store"
        set -l data $HOME/.local/share
        string match -q '/*' -- "$XDG_DATA_HOME"; and set data $XDG_DATA_HOME
        set store $data/tivvel/pim.sqlite
    end
    test -f "$store"; or return
    $words[1] --store $store tasks list 2>/dev/null | string replace -r '.*\t' '' | string split , | string trim | string match -rv '^$' | sort -u
end

# The names of the sync accounts (the first column of `sync list`).
function __tivvel_pim_accounts
    set -l words (commandline -opc)
    $words[1] sync list 2>/dev/null | string replace -r '\t.*' ''
end

set -l commands tasks export import db demo backup restore trash sync
complete -c tivvel-pim -f
complete -c tivvel-pim -l store -r -F -d 'the task store'
complete -c tivvel-pim -s h -l help -d 'show the help'
complete -c tivvel-pim -l version -d 'show the version'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a tasks -d 'list, show, add, change, complete or delete tasks'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a export -d 'the tasks as iCalendar VTODOs'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a import -d 'add the VTODOs of a file'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a db -d 'the databases'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a demo -d 'add sample tasks'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a backup -d 'a copy of the store, also while Tivvel runs'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a restore -d 'the store gets the content of a backup'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a trash -d 'the deleted tasks'
complete -c tivvel-pim -n "not __fish_seen_subcommand_from $commands" -a sync -d 'the CalDAV sync accounts'

set -l task_commands list show add set complete delete
complete -c tivvel-pim -n "__fish_seen_subcommand_from tasks; and not __fish_seen_subcommand_from $task_commands" -a "$task_commands"
complete -c tivvel-pim -n "__fish_seen_subcommand_from db; and not __fish_seen_subcommand_from list write" -a 'list write'
complete -c tivvel-pim -n "__fish_seen_subcommand_from trash; and not __fish_seen_subcommand_from list restore empty" -a 'list restore empty'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add remove list status" -a 'add remove list status'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add list status" -a '(__tivvel_pim_accounts)'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add remove list status" -l force-delete -d 'let the pass empty a side'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add remove list status" -l watch -d 'keep syncing'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add remove list status" -l interval -x -d 'seconds between asking the server'
complete -c tivvel-pim -n "__fish_seen_subcommand_from sync; and not __fish_seen_subcommand_from add remove" -l json -d 'as JSON'
set -l adding "__fish_seen_subcommand_from sync; and __fish_seen_subcommand_from add"
complete -c tivvel-pim -n $adding -l user -x -d 'the user name'
complete -c tivvel-pim -n $adding -l password-file -r -F -d 'a file holding the password'
complete -c tivvel-pim -n $adding -l password-command -x -d 'a command printing the password'
complete -c tivvel-pim -n $adding -l ca-file -r -F -d 'a CA to trust'
complete -c tivvel-pim -n "__fish_seen_subcommand_from import backup restore" -F
complete -c tivvel-pim -n "__fish_seen_subcommand_from import" -l from -x -a 'icalendar taskwarrior todo.txt' -d 'the format of the file'
complete -c tivvel-pim -n "__fish_seen_subcommand_from export" -l to -x -a 'icalendar todo.txt' -d 'the format to write'
complete -c tivvel-pim -n "__fish_seen_subcommand_from backup" -l force -d 'replace the file'
set -l listing "__fish_seen_subcommand_from tasks; and __fish_seen_subcommand_from list"
complete -c tivvel-pim -n $listing -l pending -d 'not complete'
complete -c tivvel-pim -n $listing -l completed -d 'complete'
complete -c tivvel-pim -n $listing -l overdue -d 'not complete and due before today'
complete -c tivvel-pim -n $listing -l due-before -x -a 'today tomorrow monday eom' -d 'due before a date'
complete -c tivvel-pim -n $listing -l category -x -a '(__tivvel_pim_categories)' -d 'with this category'
complete -c tivvel-pim -n $listing -l text -x -d 'with this text in the subject'

complete -c tivvel-pim -n "__fish_seen_subcommand_from list show" -l json -d 'as JSON'
set -l editing "__fish_seen_subcommand_from tasks; and __fish_seen_subcommand_from add set"
complete -c tivvel-pim -n $editing -l importance -x -a 'low normal high' -d 'the importance'
complete -c tivvel-pim -n $editing -l categories -x -a '(__tivvel_pim_categories)' -d 'the categories'
complete -c tivvel-pim -n $editing -l start -x -a 'today tomorrow monday eom' -d 'the start date'
complete -c tivvel-pim -n $editing -l due -x -a 'today tomorrow monday eom' -d 'the due date'
complete -c tivvel-pim -n $editing -l complete -d 'completed'
complete -c tivvel-pim -n $editing -l recurrence -x -a 'once daily weekly monthly yearly' -d 'how the task recurs'
complete -c tivvel-pim -n $editing -l note -x -d 'the note'
set -l setting "__fish_seen_subcommand_from tasks; and __fish_seen_subcommand_from set"
complete -c tivvel-pim -n $setting -l subject -x -d 'the subject'
complete -c tivvel-pim -n $setting -l incomplete -d 'not completed'
complete -c tivvel-pim -n $setting -l no-start -d 'no start date'
complete -c tivvel-pim -n $setting -l no-due -d 'no due date'
complete -c tivvel-pim -n "__fish_seen_subcommand_from export" -l output -r -F -d 'the file to write'
