// Watches a store for committed changes by any connection (other processes
// and this one) and hands each to a callback, in commit order, each once.
//
// Start reads where the change log stands; the changes committed after that
// are reported, on the watcher's own thread, through its own connection.
// Waking: inotify on the store's files (a commit writes the -wal), after which
// the watcher looks again, a step later each time, only as long as a writer
// still holds the store's write lock (a WAL commit becomes visible through the
// -shm mapping, which inotify does not report, before the lock is let go); and
// a slow data_version poll as the backstop (TIVVEL_WATCH_BACKSTOP_MS, 250 ms).
// The watcher's connection tries that lock for an instant after each commit.
// Destroying the watcher stops and joins its thread promptly.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "pim/store.h"

namespace pim {

class ChangeWatcher {
 public:
  using Callback = std::function<void(const Change&)>;

  // Watches the store that `store` is a connection to, through one of its
  // own (Store::OpenBeside). Null when that cannot be opened or the thread
  // cannot start.
  static std::unique_ptr<ChangeWatcher> Start(const Store& store, Callback callback);
  ~ChangeWatcher();

  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;

  struct State;
  explicit ChangeWatcher(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pim
