// What the task writers' logs say the store must hold, and the checks of a
// store against it. Read a log with Apply after its writer has ended (or
// been killed); Check then compares every task the logs name with the store.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "windows.h"

namespace trust {

struct Expected {
  std::u16string subject;
  bool complete = false;
};

// A change whose "try" line has no answer: the writer died in the call, so
// the store may hold it or not.
struct Pending {
  std::string verb;   // add, edit, complete, delete
  LONG oid = 0;       // 0 for an add
  std::u16string subject;
};

struct StoredTask {
  std::u16string subject;
  bool complete = false;
};
using StoreContents = std::map<LONG, StoredTask>;

class Ledger {
 public:
  // Applies one writer's log. False (with *problem) for a log that is not
  // well formed: an answer without its "try", or a "try" followed by another.
  bool Apply(const std::string& logPath, std::string* problem);

  // Compares the store with the logs: every acknowledged change is there,
  // nothing failed or unknown is, and the one pending change (if any) is
  // either done or not done. Each mismatch is one line of the result.
  std::vector<std::string> Check(const StoreContents& store) const;

  // Takes a task that another client made (and the check of which is that
  // client's) as known from now on.
  void Adopt(LONG oid, const StoredTask& task);

  // Takes the pending changes' outcome from the store, after Check passed.
  void Settle(const StoreContents& store);

  // The tasks the logs say exist (not deleted).
  size_t LiveCount() const;
  long acknowledged = 0;   // "ok" lines read
  long failed = 0;         // "fail" lines read

  // The change messages the acknowledged changes must bring: message and oid.
  std::vector<std::pair<UINT, LONG>> notifications;

 private:
  std::map<LONG, std::optional<Expected>> tasks_;   // nullopt: deleted
  std::vector<Pending> pending_;
};

// Every task of the store at TIVVEL_STORE, read through a logon of its own.
StoreContents ReadStore();

// PRAGMA integrity_check of the file: "ok" when sound.
std::string IntegrityCheck(const std::string& path);

// PRAGMA quick_check of the main file alone, its -wal left out, as a reader
// that ignores the WAL would see it; the file is not changed.
std::string MainFileCheck(const std::string& path);

}  // namespace trust
