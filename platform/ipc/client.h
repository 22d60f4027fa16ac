// One request to a device process's automation endpoint, as its clients make
// it: tivvel-spy, and device processes calling each other's windows.
//
//   CallResult r = CallEndpoint(RuntimeFolderPath(), pid, RequestJson(args), timeout);
//   switch (r.outcome) { ... }
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "ipc/json.h"

namespace tivvel::ipc {

struct CallResult {
  enum class Outcome {
    Answered,   // reply is the endpoint's reply object (it has "ok")
    Ended,      // the process took the request and ended without answering:
                // its connection closed and its socket went with it (what a
                // request that ends the program gets)
    Failed,     // error says why: not running, another user's, refused or
                // closed unanswered by a process still running, timed out, a
                // reply not understood
  };
  Outcome outcome = Outcome::Failed;
  json::Value reply;
  std::string error;
};

// Sends the request (JSON) to process pid's socket in folder and waits for
// the reply at most timeout. While it waits, whileWaiting (when given) runs
// every few milliseconds.
CallResult CallEndpoint(const std::string& folder, int pid, std::string_view request,
                        std::chrono::milliseconds timeout, const std::function<void()>& whileWaiting = {});

}  // namespace tivvel::ipc
