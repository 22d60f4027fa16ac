// The automation endpoint's commands, as tivvel-spy names them. A request is
// a JSON array of strings, the command and its arguments:
//   ["windows"]  ["tap","120","160"]  ["hold","10","40","1500"]  ["dbltap",X,Y]
//   ["drag",X1,Y1,X2,Y2]  ["key","ctrl+c"]  ["type","buy milk"]  ["idle"]
//   ["screen","320x240"]  ["foreground","none"]  ["ok"]  ["screenshot","/abs/f.png"]
//   ["front"]
// The reply is a JSON object: {"ok":true} (with "result" for windows and
// front) or {"ok":false,"error":"..."}. Each command returns once the device
// is idle again (or fails saying it did not become idle). Requests named
// window.* are other device processes' window calls (device/remote_window.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>
#include "device/input.h"

namespace tivvel::device::automation {

struct Command {
  enum class Kind { Windows, Front, Idle, Tap, Hold, DoubleTap, Drag, Key, Type, Screen, Foreground, Ok, Screenshot };
  Kind kind = Kind::Idle;
  std::vector<int> numbers;          // the points' coordinates, then hold's milliseconds
  std::u16string text;               // type; screenshot's path
  std::vector<InputEvent> keyEvents; // key
  SIZE screen{};                     // screen
};

// The command an argument list (name first) names. nullopt with usage set to
// the command's correct form (or the list of commands) when it names none.
std::optional<Command> ParseCommand(const std::vector<std::u16string>& args, std::string& usage);

// The request for an argument list.
std::string RequestJson(const std::vector<std::u16string>& args);

// Runs one request against the input queue's thread (the UI thread) and
// returns the reply. Any thread but the UI thread.
std::string RunRequest(std::string_view request);

// A reply of failure, for requests that never reach RunRequest.
std::string ErrorReply(std::string_view message);

}  // namespace tivvel::device::automation
