// The running Tivvel's task list seen from outside, through tivvel-spy.
// Needs TIVVEL_SPY_PATH (the built tivvel-spy), which the trust tests define.
#pragma once
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "ipc/json.h"
#include "trust/process.h"

namespace trust {

// The number of rows of Tivvel's task list, as tivvel-spy reports it; -1
// when it does not answer.
inline int TivvelRows(pid_t tivvel, const std::string& scratch) {
  Output spy = Run({TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel), "windows"}, scratch);
  std::string error;
  auto state = tivvel::ipc::json::Parse(spy.out, error);
  if (spy.code != 0 || !state) return -1;
  for (const auto& w : state->Get("windows")->array)
    if (w.Get("class")->string == u"LISTBOX" && w.Get("id")->Integer() == 4)
      return static_cast<int>(w.Get("items")->array.size());
  return -1;
}

// The text of the first child of class childClass (with this id, when not 0)
// of the visible dialog captioned caption; nullopt when there is none.
inline std::optional<std::u16string> TivvelDialogText(pid_t tivvel, const std::string& scratch,
                                                      std::u16string_view caption, std::u16string_view childClass,
                                                      int id = 0) {
  Output spy = Run({TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel), "windows"}, scratch);
  std::string error;
  auto state = tivvel::ipc::json::Parse(spy.out, error);
  if (spy.code != 0 || !state) return std::nullopt;
  std::optional<int64_t> dialog;
  for (const auto& w : state->Get("windows")->array)
    if (w.Get("class")->string == u"#32770" && w.Get("text")->string == caption && w.Get("visible")->boolean)
      dialog = w.Get("hwnd")->Integer();
  if (!dialog) return std::nullopt;
  for (const auto& w : state->Get("windows")->array)
    if (w.Get("parent")->Integer() == dialog && w.Get("class")->string == childClass &&
        (id == 0 || w.Get("id")->Integer() == id))
      return w.Get("text")->string;
  return std::nullopt;
}

}  // namespace trust
