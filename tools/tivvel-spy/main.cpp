// tivvel-spy: looks at and drives a running device process through its
// automation endpoint, as a user would (see --help).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ipc/command_forms.h"
#include "ipc/client.h"
#include "ipc/json.h"
#include "ipc/socket.h"
#include "ipc/timeouts.h"
#include "kernel/utf.h"

namespace {

using namespace tivvel;
using namespace tivvel::ipc;

// This is display text only; ParseCommand decides which commands are accepted, so a change there
// has to be repeated here by hand.
constexpr const char kUsage[] =
    "usage: tivvel-spy [--pid PID] COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks at and drives a running device process, as a user would. Each command\n"
    "returns once the device is idle again.\n"
    "\n"
    "commands:\n"
    "  windows              print every window as JSON\n"
    "  tap X Y              tap the screen at a point\n"
    "  hold X Y [MS]        hold the stylus still at a point (1000 ms if not given)\n"
    "  dbltap X Y           double-tap at a point\n"
    "  drag X1 Y1 X2 Y2     put the stylus down, move it, lift it\n"
    "  key KEY              press a key: a character, or Enter, Space, Tab, Backspace,\n"
    "                       Delete, Insert, Escape, Left, Right, Up, Down, Home, End,\n"
    "                       PageUp, PageDown, F1-F12, with ctrl+ / shift+ prefixes\n"
    "  type TEXT            type a text\n"
    "  ok                   press the taskbar's ok button\n"
    "  idle                 wait until the device is idle\n"
    "  screen WxH           change the screen size\n"
    "  screenshot FILE.png  save the whole screen as a PNG image\n"
    "  foreground none      put another program in front\n"
    "\n"
    "options:\n"
    "  --pid PID            the device process to talk to (default: the one whose\n"
    "                       window is in front, or the only one)\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "The device's sockets are in TIVVEL_RUNTIME (default $XDG_RUNTIME_DIR/tivvel).\n"
    "Exit status: 0 on success (also when the command ended the program), 1 on\n"
    "failure, 2 on bad usage.\n";

// Beyond the device's own idle wait, so that the device says what went wrong.
std::chrono::milliseconds ReplyTimeout() { return 2 * IdleTimeout() + std::chrono::seconds(10); }

// Returns the exit status so that main can report and leave in one statement; messages go to
// stderr, leaving stdout to results.
int Failure(const std::string& message) {
  std::fprintf(stderr, "tivvel-spy: %s\n", message.c_str());
  return 1;
}

// Used only while the arguments are being read, so status 2 means that no device process was
// contacted.
int BadUsage(const std::string& message) {
  std::fprintf(stderr, "tivvel-spy: %s\n(tivvel-spy --help lists the commands)\n", message.c_str());
  return 2;
}

// Sends one request to a process: its reply, or nullopt with error set. A
// process that took the request and ended gives ended and no reply.
std::optional<json::Value> Ask(const std::string& folder, int pid, const std::string& request,
                               std::chrono::milliseconds timeout, std::string& error, bool* ended = nullptr) {
  CallResult call = CallEndpoint(folder, pid, request, timeout);
  if (ended) *ended = call.outcome == CallResult::Outcome::Ended;
  // Answered means only that a reply arrived. The device may be reporting a failure in it, so
  // callers still have to test it with Succeeded.
  if (call.outcome == CallResult::Outcome::Answered) return std::move(call.reply);
  error = call.outcome == CallResult::Outcome::Ended
              ? "device process " + std::to_string(pid) + " ended before it answered"
              : call.error;
  return std::nullopt;
}

// A command that gives something back (a state, a file) fails when the
// process ends first; for one that acts, the process ending is its outcome.
bool GivesSomething(Command::Kind kind) {
  return kind == Command::Kind::Windows || kind == Command::Kind::Front || kind == Command::Kind::Screenshot;
}

// A missing "ok", or one that is not a JSON boolean, counts as failure.
bool Succeeded(const json::Value& reply) {
  const json::Value* ok = reply.Get("ok");
  return ok && ok->type == json::Value::Type::Bool && ok->boolean;
}

std::string ErrorOf(const json::Value& reply) {
  const json::Value* error = reply.Get("error");
  return error && error->IsString() ? tivvel::kernel::ToUtf8(error->string) : "the device reported a failure";
}

// The process to talk to: the only one, or the one whose window is in front.
std::optional<int> PickProcess(const std::string& folder, std::string& error) {
  std::vector<int> pids = LiveSocketPids(folder);
  if (pids.empty()) {
    error = "no device process is running (no sockets in " + folder + ")";
    return std::nullopt;
  }
  // A lone process is taken without asking whether it has a window in front.
  if (pids.size() == 1) return pids[0];
  std::vector<int> inFront;
  std::string list;
  for (int pid : pids) {
    // Listed before it is asked, so that the final message also names processes that do not
    // answer.
    list += " " + std::to_string(pid);
    // One process failing to answer must not decide the outcome, so its message goes here and is
    // dropped, and the loop moves on.
    std::string askError;
    // The processes are asked one after another, each with the full timeout, so several that hang
    // add up their waits.
    auto reply = Ask(folder, pid, RequestJson({u"front"}), ReplyTimeout(), askError);
    if (!reply || !Succeeded(*reply)) continue;
    const json::Value* result = reply->Get("result");
    const json::Value* foreground = result ? result->Get("foreground") : nullptr;
    // A missing, non-integer or zero value all mean that this process has no window in front.
    if (foreground && foreground->Integer().value_or(0) != 0) inFront.push_back(pid);
  }
  if (inFront.size() == 1) return inFront[0];
  // Each id was added with a space before it, so substr(1) turns " 120 245" into "120 245"; the
  // list cannot be empty here because at least two processes were found.
  error = std::to_string(pids.size()) + " device processes are running (" + list.substr(1) +
          ") and " + (inFront.empty() ? "none" : "more than one") + " has a window in front; pick one with --pid";
  return std::nullopt;
}

// --version, as the first argument: the build's version.
bool PrintedVersion(int argc, char** argv) {
  // Looks at the first argument only: after "--pid 5", --version is refused as an unknown option.
  if (argc < 2 || std::string(argv[1]) != "--version") return false;
  std::fputs("tivvel-spy " TIVVEL_VERSION "\n", stdout);
  return true;
}

}  // namespace

// Works in stages that each can end the run: read the options, check the command locally, settle
// on a process, send one request, then turn the reply into output and an exit status. Everything
// that can be refused without a device is refused before the runtime folder is looked at.
int main(int argc, char** argv) {
  if (PrintedVersion(argc, argv)) return 0;
  std::optional<int> pid;
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Options count only until the first command word, which is what the args.empty() tests are
    // for: "type --help" types that text instead of showing the help.
    if (args.empty() && (arg == "--help" || arg == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (args.empty() && arg == "--pid") {
      if (i + 1 >= argc) return BadUsage("--pid needs a process id");
      std::string value = argv[++i];
      int n = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // from_chars stops at the first character that is no digit, so the end has to be compared as
      // well: "12x" would otherwise pass as 12. A number too large for int sets ec, and zero and
      // negative ids are refused.
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n <= 0)
        return BadUsage("--pid needs a process id, not '" + value + "'");
      pid = n;
      continue;
    }
    // A single "-" is not taken for an option and goes on to ParseCommand as a word.
    if (args.empty() && arg.size() > 1 && arg[0] == '-') return BadUsage("unknown option " + arg);
    args.push_back(tivvel::kernel::FromUtf8(arg));
  }
  if (args.empty()) return BadUsage("no command given");
  // The device writes screenshots; it is told where from our folder.
  if (args[0] == u"screenshot" && args.size() == 2 && !args[1].empty() && args[1][0] != u'/') {
    // The device process has its own current folder, so a relative name is made absolute here:
    // "shot.png" given in /tmp becomes /tmp/shot.png. This has to happen before args are parsed
    // and sent.
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    if (ec) return Failure("cannot tell the current folder: " + ec.message());
    args[1] = tivvel::kernel::FromUtf8((cwd / tivvel::kernel::ToUtf8(args[1])).string());
  }
  std::string usage;
  // The parsed form is used here for checking, the timeout and the exit status; the request itself
  // is built from the words in args.
  auto command = ParseCommand(args, usage);
  if (!command) return BadUsage(usage);

  std::string folder = RuntimeFolderPath();
  std::string error;
  if (!CheckRuntimeFolder(folder, false, error)) return Failure(error);
  // With --pid no process is searched for, so an id that does not exist shows up only when the
  // request fails.
  if (!pid) pid = PickProcess(folder, error);
  if (!pid) return Failure(error);

  std::chrono::milliseconds timeout = ReplyTimeout();
  // The hold itself takes up part of the wait, so its length, the last number of the command, is
  // added: "hold 10 20 5000" gets five seconds more.
  if (command->kind == Command::Kind::Hold) timeout += std::chrono::milliseconds(command->numbers.back());
  bool ended = false;
  auto reply = Ask(folder, *pid, RequestJson(args), timeout, error, &ended);
  // For a tap that closes the program, the process ending is success and gives 0; for windows or
  // screenshot it is a failure, as nothing came back.
  if (!reply) return ended && !GivesSomething(command->kind) ? 0 : Failure(error);
  if (!Succeeded(*reply)) return Failure(ErrorOf(*reply));
  // A reply without a result prints nothing and still counts as success.
  if (const json::Value* result = reply->Get("result")) {
    json::Writer w;
    Write(w, *result);
    std::printf("%s\n", w.Take().c_str());
  }
  return 0;
}
