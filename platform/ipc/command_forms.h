// The endpoint's commands as a request names them (the command and its
// arguments), read the same way by the endpoint and by tivvel-spy, which
// checks a command line before it connects:
//   ["windows"]  ["tap","120","160"]  ["hold","10","40","1500"]  ["dbltap",X,Y]
//   ["drag",X1,Y1,X2,Y2]  ["key","ctrl+c"]  ["type","buy milk"]  ["idle"]
//   ["screen","320x240"]  ["foreground","none"]  ["ok"]  ["screenshot","/abs/f.png"]
//   ["front"]
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>
#include "kernel/input_event.h"

namespace tivvel::ipc {

struct Command {
  enum class Kind { Windows, Front, Idle, Tap, Hold, DoubleTap, Drag, Key, Type, Screen, Foreground, Ok, Screenshot };
  Kind kind = Kind::Idle;
  std::vector<int> numbers;          // the points' coordinates, then hold's milliseconds
  std::u16string text;               // type; screenshot's path
  std::vector<kernel::InputEvent> keyEvents; // key
  SIZE screen{};                     // screen
};

// The command an argument list (name first) names. nullopt with usage set to
// the command's correct form (or the list of commands) when it names none.
std::optional<Command> ParseCommand(const std::vector<std::u16string>& args, std::string& usage);

// The request for an argument list.
std::string RequestJson(const std::vector<std::u16string>& args);

// A reply: {"ok":true} with "result" (JSON) when not empty, or
// {"ok":false,"error":error}.
std::string ReplyJson(bool ok, std::string_view error, std::string_view resultJson);
// A reply of failure, for requests that never reach the commands.
std::string ErrorReply(std::string_view message);

}  // namespace tivvel::ipc
