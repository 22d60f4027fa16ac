// The running Tivvel's task list seen from outside, through tivvel-spy.
// Needs TIVVEL_SPY_PATH (the built tivvel-spy), which the trust tests define.
#pragma once
#include <sys/types.h>

#include <string>

#include "ipc/json.h"
#include "trust/process.h"

namespace trust {

// The number of rows of Tivvel's task list, as tivvel-spy reports it; -1
// when it does not answer.
inline int TivvelRows(pid_t tivvel, const std::string& scratch) {
  Output spy = Run({TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel), "windows"}, scratch);
  std::string error;
  auto state = tivvel::device::json::Parse(spy.out, error);
  if (spy.code != 0 || !state) return -1;
  for (const auto& w : state->Get("windows")->array)
    if (w.Get("class")->string == u"LISTBOX" && w.Get("id")->Integer() == 4)
      return static_cast<int>(w.Get("items")->array.size());
  return -1;
}

}  // namespace trust
