// tivvel-pim: the device's task store from the shell.
#include <iostream>
#include "commands.h"

namespace {

// One literal, printed as it stands by --help. The parser in main never reads it: an option
// described here is still refused until tool::TakesValue or tool::IsFlag knows it, and the
// defaults and exit statuses quoted must be kept in step by hand.
const char kHelp[] =
    "usage: tivvel-pim [--store FILE] COMMAND [ARGUMENTS]\n"
    "       tivvel-pim --help | --version\n"
    "\n"
    "The device's task store from the shell. FILE defaults to $TIVVEL_STORE, else\n"
    "$XDG_DATA_HOME/tivvel/pim.sqlite. A store that another program keeps locked is\n"
    "waited for $TIVVEL_BUSY_TIMEOUT_MS milliseconds (default 5000), then reported busy.\n"
    "\n"
    "  tasks list [--json] [FILTERS]            every task, or those passing every filter given,\n"
    "                                           in the order of the program's list; --json\n"
    "                                           includes each task's uid, created, modified\n"
    "                                           (UTC) and sequence\n"
    "  tasks show OID [--json]\n"
    "  tasks add SUBJECT [TASK OPTIONS]         prints the new task's oid\n"
    "  tasks set OID [--subject S] [TASK OPTIONS] [--incomplete] [--no-start] [--no-due]\n"
    "  tasks complete OID                       a recurring task moves to its next occurrence\n"
    "  tasks delete OID                         to the trash, kept there 30 days\n"
    "  trash list [--json]                      the deleted tasks: oid, when (UTC), subject;\n"
    "                                           a version that lost a sync conflict is a\n"
    "                                           \"conflict copy (ACCOUNT)\"\n"
    "  trash restore OID                        brings a task back, with its oid and uid\n"
    "  trash empty                              removes every task in the trash for good\n"
    "  export [--output FILE]                   the tasks as iCalendar VTODOs\n"
    "  import FILE                              adds the VTODOs of FILE (- for standard\n"
    "                                           input), all or none; a task of the same\n"
    "                                           UID is updated, never doubled\n"
    "  db list                                  the databases: oid, name, records\n"
    "  db write NAME                            adds a record to database NAME (made if\n"
    "                                           needed); prints the record's oid\n"
    "  demo                                     adds a set of sample tasks\n"
    "  export --to todo.txt [--output FILE]     the tasks as todo.txt lines (notes left out)\n"
    "  import --from taskwarrior|todo.txt FILE  adds the tasks of \"task export\" JSON or of a\n"
    "                                           todo.txt file (- for standard input), all or\n"
    "                                           none; says what was skipped and why\n"
    "  backup FILE [--force]                    a consistent copy of the store, also while\n"
    "                                           Tivvel runs (--force replaces FILE)\n"
    "  restore FILE                             the store's content becomes FILE's (checked\n"
    "                                           first); the old is kept as STORE.before-restore\n"
    "  sync add NAME URL [--user USER] [--password-file FILE | --password-command CMD]\n"
    "           [--ca-file FILE]                adds a sync account: URL is its CalDAV task list,\n"
    "                                           or the server or principal it is found from\n"
    "  sync remove NAME                         removes the account\n"
    "  sync list [--json]                       the accounts: name, task list, user\n"
    "  sync status [--json]                     each account's last sync (UTC), its result and\n"
    "                                           how many changes wait to be sent\n"
    "  sync [NAME...] [--force-delete] [--json] syncs the accounts named (all when none):\n"
    "                                           says what was received, sent, deleted,\n"
    "                                           merged, in conflict and skipped, and why;\n"
    "                                           --force-delete lets it empty a side\n"
    "  sync --watch [--interval SECONDS] [NAME...]  keeps syncing: what any program commits to\n"
    "                                           the store is sent at once (the store is looked\n"
    "                                           at every $TIVVEL_SYNC_WATCH_POLL_MS, default 250),\n"
    "                                           the server is asked every SECONDS (default 60);\n"
    "                                           SIGTERM ends it after the pass in progress\n"
    "\n"
    "SYNC: accounts are kept in $XDG_CONFIG_HOME/tivvel/sync.conf, never with their\n"
    "  password: --password-file FILE (its first line; the file must be mode 0600\n"
    "  or stricter) or --password-command CMD (the first line it prints, as from\n"
    "  \"pass show\") is read at each sync. HTTPS verifies the server's certificate\n"
    "  against the system's CAs, or the CA in --ca-file FILE. Each request ends\n"
    "  within $TIVVEL_SYNC_TIMEOUT_MS milliseconds (default 30000).\n"
    "\n"
    "TASK OPTIONS: --importance low|normal|high, --categories TEXT, --start DATE,\n"
    "  --due DATE, --complete, --recurrence once|daily|weekly|monthly|yearly,\n"
    "  --note TEXT.\n"
    "\n"
    "FILTERS: --pending, --completed, --overdue (not complete, due before today),\n"
    "  --due-before DATE, --category NAME (a whole name, case ignored; \"\" for tasks\n"
    "  without one), --text TEXT (in the subject, case ignored).\n"
    "\n"
    "DATE: YYYY-MM-DD, today, tomorrow, yesterday, a weekday (monday or mon: the\n"
    "  next one, so on a Monday \"monday\" is a week on), +Nd, -Nd, +Nw, -Nw (N days\n"
    "  or weeks from today), eom (the last day of this month). Today is the device\n"
    "  clock's day (TIVVEL_CLOCK when set).\n"
    "\n"
    "Long imports, exports and backups show a progress line on standard error when\n"
    "it is a terminal.\n"
    "\n"
    "Exit status: 0 done, 1 failed (no such oid, bad value, store busy or unusable;\n"
    "for sync: an item or an account did not sync), 2 usage error.\n";

// --version, as the first argument: the build's version.
bool PrintedVersion(int argc, char** argv) {
  // The argc test has to come first, since without arguments argv[1] is null and no std::string
  // may be built from it. Only the first argument is compared, and it must match exactly.
  if (argc < 2 || std::string(argv[1]) != "--version") return false;
  // TIVVEL_VERSION has to be a string literal, because it is joined with its neighbours at compile
  // time.
  std::cout << "tivvel-pim " TIVVEL_VERSION "\n";
  return true;
}

}  // namespace

// Sorts the arguments into words, valued options and flags, then hands them to tool::RunCommand,
// whose result is the exit status. Options may stand before, between or after the words, which
// keep their order. Whether an option suits the command is not judged here. An argument that
// cannot be parsed ends the run before any command starts.
int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv)) return tool::kDone;
  tool::Invocation invocation;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Looks only at the first digit, so -1 and -3d both count as words, while -x goes on to be
    // looked up as an option.
    bool negativeNumber = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';   // an oid like -1
    // The size test lets a lone "-" through as a word, which import takes for standard input, and
    // an empty argument too.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      invocation.words.push_back(arg);
      continue;
    }
    // Only the first "--" is dropped. What follows is taken as words, so "tasks add -- --draft"
    // gives the words tasks, add and --draft, and a second "--" is a word itself.
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "-h") arg = "--help";
    std::string value;
    // Kept apart from value because an inline value may be empty: "--category=" must not go on to
    // swallow the next argument.
    bool inlineValue = false;
    // Splits at the first '=' only: "--text=a=b" becomes --text with the value a=b. From here on
    // arg is the bare name, the form in which options are looked up and stored.
    if (size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      inlineValue = true;
    }
    if (tool::TakesValue(arg)) {
      if (!inlineValue) {
        if (i + 1 >= argc) return tool::Report(tool::kUsage, arg + " needs a value");
        // Takes the next argument whatever it looks like, so "--due -3d" works without the
        // negative number test, and "--text --json" searches for --json instead of setting the
        // flag. Advancing i keeps the value from being parsed again.
        value = argv[++i];
      }
      // A repeated option overwrites its earlier value, so the last one given counts.
      invocation.values[arg] = value;
    } else if (tool::IsFlag(arg) && !inlineValue) {
      invocation.flags.insert(arg);
    } else {
      // A flag written with a value, such as --json=1, is refused here as well, and the message
      // names it without the value.
      return tool::Report(tool::kUsage, "unknown option " + arg + " (see tivvel-pim --help)");
    }
  }
  // Tested after the whole line is parsed, so -h works behind a command too, but a bad option
  // anywhere still gives the usage error instead of the help. It comes before the store path is
  // settled because help needs no store.
  if (invocation.flags.count("--help")) {
    std::cout << kHelp;
    return tool::kDone;
  }
  auto store = invocation.values.find("--store");
  // The default is worked out only when --store is absent; a path given there is passed on
  // unchanged.
  invocation.storePath = store != invocation.values.end() ? store->second : pim::DefaultStorePath();
  return tool::RunCommand(invocation);
}
