// tivvel-pim: the device's task store from the shell.
#include <iostream>
#include "commands.h"

namespace {

const char kHelp[] =
    "usage: tivvel-pim [--store FILE] COMMAND [ARGUMENTS]\n"
    "\n"
    "The device's task store from the shell. FILE defaults to $TIVVEL_STORE, else\n"
    "$XDG_DATA_HOME/tivvel/pim.sqlite. A store that another program keeps locked is\n"
    "waited for $TIVVEL_BUSY_TIMEOUT_MS milliseconds (default 5000), then reported busy.\n"
    "\n"
    "  tasks list [--json]                      --json includes each task's uid, created,\n"
    "                                           modified (UTC) and sequence\n"
    "  tasks show OID [--json]\n"
    "  tasks add SUBJECT [TASK OPTIONS]         prints the new task's oid\n"
    "  tasks set OID [--subject S] [TASK OPTIONS] [--incomplete] [--no-start] [--no-due]\n"
    "  tasks complete OID                       a recurring task moves to its next occurrence\n"
    "  tasks delete OID                         to the trash, kept there 30 days\n"
    "  trash list [--json]                      the deleted tasks: oid, when (UTC), subject\n"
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
    "\n"
    "TASK OPTIONS: --importance low|normal|high, --categories TEXT, --start DATE,\n"
    "  --due DATE, --complete, --recurrence once|daily|weekly|monthly|yearly,\n"
    "  --note TEXT. DATE is YYYY-MM-DD.\n"
    "\n"
    "Exit status: 0 done, 1 failed (no such oid, bad value, store busy or unusable),\n"
    "2 usage error.\n";

}  // namespace

int main(int argc, char** argv) {
  tool::Invocation invocation;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool negativeNumber = arg.size() > 1 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';   // an oid like -1
    if (optionsEnd || arg.size() < 2 || arg[0] != '-' || negativeNumber) {
      invocation.words.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    if (arg == "-h") arg = "--help";
    std::string value;
    bool inlineValue = false;
    if (size_t equals = arg.find('='); equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      inlineValue = true;
    }
    if (tool::TakesValue(arg)) {
      if (!inlineValue) {
        if (i + 1 >= argc) return tool::Report(tool::kUsage, arg + " needs a value");
        value = argv[++i];
      }
      invocation.values[arg] = value;
    } else if (tool::IsFlag(arg) && !inlineValue) {
      invocation.flags.insert(arg);
    } else {
      return tool::Report(tool::kUsage, "unknown option " + arg + " (see tivvel-pim --help)");
    }
  }
  if (invocation.flags.count("--help")) {
    std::cout << kHelp;
    return tool::kDone;
  }
  auto store = invocation.values.find("--store");
  invocation.storePath = store != invocation.values.end() ? store->second : pim::DefaultStorePath();
  return tool::RunCommand(invocation);
}
