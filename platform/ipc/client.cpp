/*
 * Makes one request to a device process over its socket and sorts what happens into answered,
 * ended or failed. The call connects, sends one frame, runs the caller's work between short polls
 * if there is any, then receives one frame and parses it as JSON. One deadline, taken after
 * connecting, covers both the sending and the waiting. An unanswered close leads to a second
 * connection attempt, whose result tells an ended process from one still running.
 */
#include "ipc/client.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ipc/frame.h"
#include "ipc/socket.h"

namespace tivvel::ipc {
namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting caller's own work runs.
constexpr int kWhileWaitingMs = 2;

// Clamped at zero, so a deadline that has passed does not turn into a negative wait.
std::chrono::milliseconds Remaining(Clock::time_point deadline) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                  std::chrono::milliseconds(0));
}

CallResult Failure(std::string error) { return CallResult{CallResult::Outcome::Failed, {}, std::move(error)}; }

}  // namespace

CallResult CallEndpoint(const std::string& folder, int pid, std::string_view request,
                        std::chrono::milliseconds timeout, const std::function<void()>& whileWaiting) {
  std::string path = SocketPath(folder, pid), error;
  bool refused = false;
  Fd fd = Connect(path, error, &refused);
  if (!fd) return Failure(refused ? "device process " + std::to_string(pid) + " is no longer running" : error);
  auto deadline = Clock::now() + timeout;
  if (!SendAll(fd.Get(), EncodeFrame(request), Remaining(deadline), error)) return Failure(error);

  if (whileWaiting) {
    for (;;) {
      pollfd p{fd.Get(), POLLIN, 0};
      int ready = poll(&p, 1, kWhileWaitingMs);
      // poll also reports a hangup as ready; telling that from a reply is left to ReceiveFrame.
      if (ready > 0) break;
      // An interrupted poll counts as an elapsed slice: the deadline is still checked and
      // whileWaiting still runs.
      if (ready < 0 && errno != EINTR) return Failure("cannot wait for the reply");
      if (Clock::now() >= deadline) return Failure("timed out waiting for a reply");
      whileWaiting();
    }
  }
  bool closed = false;
  auto frame = ReceiveFrame(fd.Get(), kMaxReply, Remaining(deadline), error, &closed);
  if (!frame) {
    if (!closed) return Failure(error);
    // A process that ends removes its socket before its connections close;
    // one that is still there closed this one without taking the request.
    Fd again = Connect(path, error, &refused);
    // A failed connection alone does not prove the end: it must have been refused, or the socket
    // file must be gone. Other connect errors fall through to Failed.
    if (!again && (refused || access(path.c_str(), F_OK) != 0)) return CallResult{CallResult::Outcome::Ended, {}, {}};
    return Failure("device process " + std::to_string(pid) + " closed the connection without answering");
  }
  std::string parseError;
  auto value = json::Parse(*frame, parseError);
  // Valid JSON without an "ok" member is refused too, as is a reply that is not an object, for
  // which Get gives null.
  if (!value || !value->Get("ok")) return Failure("the device's reply is not understood: " + parseError);
  return CallResult{CallResult::Outcome::Answered, std::move(*value), {}};
}

}  // namespace tivvel::ipc
