/*
 * Turns an argument list into a checked Command, and builds the JSON text of requests and replies.
 * ParseCommand finds the name in kForms, checks the argument count against that row, and has
 * ParseArguments convert the arguments. The rows thus drive both the checks and the usage text,
 * and the count check is what makes the indexing in ParseArguments valid.
 */
#include "ipc/command_forms.h"

#include <charconv>

#include "kernel/keys.h"
#include "kernel/screen_size.h"
#include "ipc/json.h"
#include "kernel/utf.h"

namespace tivvel::ipc {
namespace {

// Stylus points beyond this are no user's; it also keeps the drag steps'
// arithmetic far from overflow.
constexpr int kMaxCoordinate = 100000;
constexpr int kMaxHoldMs = 60000;
constexpr int kDefaultHoldMs = 1000;

// minArgs and maxArgs count the arguments after the name. minArgs must be at least twice points,
// since the coordinates are read without another size check: hold has 1 point and takes 2 or 3
// arguments, the third being the milliseconds.
struct Form {
  const char16_t* name;
  Command::Kind kind;
  size_t points;       // X Y pairs
  size_t minArgs, maxArgs;
  const char* usage;
};

constexpr Form kForms[] = {
    {u"windows", Command::Kind::Windows, 0, 0, 0, "windows"},
    {u"front", Command::Kind::Front, 0, 0, 0, "front"},
    {u"idle", Command::Kind::Idle, 0, 0, 0, "idle"},
    {u"tap", Command::Kind::Tap, 1, 2, 2, "tap X Y"},
    {u"hold", Command::Kind::Hold, 1, 2, 3, "hold X Y [MS] (MS from 1 to 60000, 1000 if not given)"},
    {u"dbltap", Command::Kind::DoubleTap, 1, 2, 2, "dbltap X Y"},
    {u"drag", Command::Kind::Drag, 2, 4, 4, "drag X1 Y1 X2 Y2"},
    {u"key", Command::Kind::Key, 0, 1, 1,
     "key KEY (a character, or Enter, Space, Tab, Backspace, Delete, Insert, Escape, Left, Right, Up, Down, "
     "Home, End, PageUp, PageDown, F1-F12, with ctrl+ / shift+ prefixes)"},
    {u"type", Command::Kind::Type, 0, 1, 1, "type TEXT"},
    {u"screen", Command::Kind::Screen, 0, 1, 1, "screen WxH"},   // and the accepted range
    {u"foreground", Command::Kind::Foreground, 0, 1, 1, "foreground none"},
    {u"ok", Command::Kind::Ok, 0, 0, 0, "ok"},
    {u"screenshot", Command::Kind::Screenshot, 0, 1, 1, "screenshot FILE.png (an absolute path)"},
};

// Takes the whole argument or nothing. from_chars stops at the first character it cannot use, so
// "12px" leaves end short of the text and is refused. A leading '+' or space is refused as well,
// and a number too large for int comes back as an error in ec.
std::optional<int> ParseInt(std::u16string_view arg, int min, int max) {
  std::string text = kernel::ToUtf8(arg);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
    return std::nullopt;
  return value;
}

// Expects args to hold the name and a count already checked against form. On false, c may be
// partly filled; ParseCommand then drops it.
bool ParseArguments(const Form& form, const std::vector<std::u16string>& args, Command& c) {
  for (size_t i = 0; i < form.points * 2; ++i) {
    auto v = ParseInt(args[1 + i], -kMaxCoordinate, kMaxCoordinate);
    if (!v) return false;
    c.numbers.push_back(*v);
  }
  switch (c.kind) {
    case Command::Kind::Hold: {
      // Four entries are the name, X, Y and MS. For "hold 10 40" the numbers end up as 10, 40,
      // 1000.
      auto ms = args.size() == 4 ? ParseInt(args[3], 1, kMaxHoldMs) : std::optional<int>(kDefaultHoldMs);
      if (!ms) return false;
      c.numbers.push_back(*ms);
      return true;
    }
    case Command::Kind::Key: {
      auto events = kernel::KeyPressEvents(kernel::ToUtf8(args[1]));
      if (!events) return false;
      c.keyEvents = std::move(*events);
      return true;
    }
    case Command::Kind::Type: c.text = args[1]; return true;
    case Command::Kind::Screenshot:
      // The device's working folder is not the client's: no relative paths.
      c.text = args[1];
      return !c.text.empty() && c.text[0] == u'/';
    case Command::Kind::Screen: {
      auto size = kernel::ParseScreenSize(kernel::ToUtf8(args[1]));
      if (!size) return false;
      c.screen = *size;
      return true;
    }
    // One word is accepted, and c stores nothing of it: the kind alone carries the command.
    case Command::Kind::Foreground: return args[1] == u"none";
    default: return true;
  }
}

}  // namespace

std::optional<Command> ParseCommand(const std::vector<std::u16string>& args, std::string& usage) {
  if (!args.empty()) {
    for (const Form& form : kForms) {
      if (args[0] != form.name) continue;
      Command c;
      c.kind = form.kind;
      size_t n = args.size() - 1;
      // The count is tested first, so the short circuit keeps ParseArguments from reading past the
      // end of args.
      if (n >= form.minArgs && n <= form.maxArgs && ParseArguments(form, args, c)) return c;
      usage = std::string("usage: ") + form.usage;
      if (form.kind == Command::Kind::Screen) usage += " (" + kernel::ScreenSizeRange() + ")";
      // A matched name ends the search, so bad arguments give that command's usage and not the
      // list of commands.
      return std::nullopt;
    }
  }
  usage = "unknown command; the commands are:";
  for (const Form& form : kForms) usage += std::string(" ") + kernel::ToUtf8(form.name);
  return std::nullopt;
}

std::string RequestJson(const std::vector<std::u16string>& args) {
  json::Writer w;
  w.BeginArray();
  for (const auto& arg : args) w.String(arg);
  return w.EndArray().Take();
}

std::string ReplyJson(bool ok, std::string_view error, std::string_view resultJson) {
  json::Writer w;
  w.BeginObject().Key("ok").Bool(ok);
  if (!ok) w.Key("error").String(kernel::FromUtf8(error));
  // The text goes in as it is, so it must already be valid JSON. When it is empty the key is left
  // out too, since a key without a value would break the object.
  if (!resultJson.empty()) w.Key("result").Raw(resultJson);
  return w.EndObject().Take();
}

std::string ErrorReply(std::string_view message) { return ReplyJson(false, message, {}); }

}  // namespace tivvel::ipc
