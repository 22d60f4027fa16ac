/*
 * Replays the logs of task writers into a map of what the store must hold, and compares that map
 * with the store's real contents. Apply pairs each "try" with its answer and keeps a try left open
 * at the end of a log as pending. Check reads that state without changing it and accepts either
 * outcome of a pending change. Settle then overwrites the expectations with what the store holds,
 * so it has to come after Check or it would hide mismatches. The free functions supply the other
 * side: the tasks read through the object interface, and SQLite's own checks of the file.
 */
#include "trust/ledger.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "objbase.h"
#include "pimstore.h"
#include "windbase.h"

namespace trust {

namespace {

// Copies unit by unit without decoding, so text survives the trip through Wide and Narrow only
// when it is ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

bool Ledger::Apply(const std::string& logPath, std::string* problem) {
  std::ifstream in(logPath);
  // The try that still waits for its answer; the answer takes the subject from here, not from its
  // own line.
  std::optional<Pending> open;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream fields(line);
    std::string kind, verb;
    fields >> kind >> verb;
    auto bad = [&](const char* what) {
      *problem = logPath + " line " + std::to_string(number) + ": " + what + ": " + line;
      return false;
    };
    if (kind == "try") {
      if (open) return bad("a try after an unanswered try");
      Pending p{verb, 0, {}};
      std::string subject;
      // An add has no oid yet, so its second field is the subject: "try add a-0" leaves oid 0,
      // while "try edit 7 a-3" gives oid 7 and subject a-3.
      if (verb == "add") fields >> subject;
      else fields >> p.oid >> subject;
      p.subject = Wide(subject);
      open = p;
      continue;
    }
    if (!open || open->verb != verb) return bad("an answer without its try");
    if (kind == "fail") {
      ++failed;
    } else if (kind == "ok") {
      ++acknowledged;
      LONG oid = 0;
      fields >> oid;
      if (verb == "add") {
        // Deleted tasks keep their key, so an oid used again after a delete is refused as well.
        if (tasks_.count(oid)) return bad("an oid given twice");
        tasks_[oid] = Expected{open->subject, false};
        notifications.emplace_back(DB_CEOID_CREATED, oid);
      } else {
        auto found = tasks_.find(oid);
        if (found == tasks_.end() || !found->second) return bad("a change of a task never added or deleted");
        if (verb == "edit") found->second->subject = open->subject;
        if (verb == "complete") found->second->complete = true;
        // Empties the value but keeps the key, which lets Check notice a deleted task that has
        // come back.
        if (verb == "delete") found->second.reset();
        notifications.emplace_back(verb == "delete" ? DB_CEOID_RECORD_DELETED : DB_CEOID_CHANGED, oid);
      }
    } else {
      return bad("not a log line");
    }
    open.reset();
  }
  // Applying several logs can leave several pending changes, at most one from each.
  if (open) pending_.push_back(*open);
  return true;
}

std::vector<std::string> Ledger::Check(const StoreContents& store) const {
  std::vector<std::string> problems;
  // Pending adds carry oid 0, so in practice this finds edits, completions and deletes.
  auto pendingOn = [&](LONG oid) -> const Pending* {
    for (const Pending& p : pending_)
      if (p.oid == oid) return &p;
    return nullptr;
  };
  for (const auto& [oid, expected] : tasks_) {
    auto found = store.find(oid);
    const Pending* p = pendingOn(oid);
    std::string name = "task " + std::to_string(oid);
    if (!expected) {
      if (found != store.end()) problems.push_back(name + " was deleted and is back");
      continue;
    }
    if (found == store.end()) {
      // A missing task is accepted only when a delete of it was under way.
      if (!p || p->verb != "delete") problems.push_back(name + " (" + Narrow(expected->subject) + ") is lost");
      continue;
    }
    // A pending edit allows the old subject or the new one, but no third.
    bool subjectOk = found->second.subject == expected->subject ||
                     (p && p->verb == "edit" && found->second.subject == p->subject);
    bool completeOk = found->second.complete == expected->complete || (p && p->verb == "complete");
    if (!subjectOk) problems.push_back(name + " has subject " + Narrow(found->second.subject));
    if (!completeOk) problems.push_back(name + " has the wrong completion");
  }
  // Tasks nobody acknowledged: only a pending add, once.
  for (const auto& [oid, task] : store) {
    // Known oids, deleted ones included, were already judged in the loop above.
    if (tasks_.count(oid)) continue;
    bool pendingAdd = false;
    for (const Pending& p : pending_) pendingAdd |= p.verb == "add" && p.subject == task.subject;
    if (!pendingAdd) problems.push_back("task " + std::to_string(oid) + " (" + Narrow(task.subject) +
                                        ") was never acknowledged");
  }
  // A pending add may appear in the store once or not at all. Its oid was never logged, so copies
  // are counted by subject, which relies on subjects being unique.
  for (const Pending& p : pending_) {
    if (p.verb != "add") continue;
    int copies = 0;
    for (const auto& [oid, task] : store) copies += task.subject == p.subject;
    if (copies > 1) problems.push_back("the pending add " + Narrow(p.subject) + " was stored twice");
  }
  return problems;
}

void Ledger::Adopt(LONG oid, const StoredTask& task) { tasks_[oid] = Expected{task.subject, task.complete}; }

void Ledger::Settle(const StoreContents& store) {
  for (const Pending& p : pending_) {
    if (p.verb == "add") {
      for (const auto& [oid, task] : store)
        if (task.subject == p.subject) tasks_[oid] = Expected{task.subject, task.complete};
      continue;
    }
    auto found = store.find(p.oid);
    // After a passed Check, a task can be missing here only because its pending delete took
    // effect.
    if (found == store.end()) tasks_[p.oid].reset();
    else tasks_[p.oid] = Expected{found->second.subject, found->second.complete};
  }
  pending_.clear();
}

size_t Ledger::LiveCount() const {
  size_t live = 0;
  for (const auto& [oid, expected] : tasks_) live += expected.has_value();
  return live;
}

// The result is empty both when the store cannot be reached and when it holds no tasks.
StoreContents ReadStore() {
  StoreContents contents;
  IPOutlookApp* app = nullptr;
  if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                       reinterpret_cast<LPVOID*>(&app)) != S_OK)
    return contents;
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  int count = 0;
  if (app->Logon(nullptr) == S_OK && app->GetDefaultFolder(olFolderTasks, &folder) == S_OK &&
      folder->get_Items(&items) == S_OK && items->get_Count(&count) == S_OK) {
    // The collection counts from 1, so the last item is at count itself.
    for (int i = 1; i <= count; ++i) {
      IDispatch* item = nullptr;
      if (items->Item(i, &item) != S_OK) continue;
      auto* task = static_cast<ITask*>(item);
      LONG oid = 0;
      BSTR subject = nullptr;
      VARIANT_BOOL complete = VARIANT_FALSE;
      task->get_Oid(&oid);
      task->get_Subject(&subject);
      task->get_Complete(&complete);
      // The subject is copied into the map before its BSTR is freed.
      contents[oid] = StoredTask{subject ? std::u16string(subject) : std::u16string(), complete != VARIANT_FALSE};
      SysFreeString(subject);
      task->Release();
    }
    app->Logoff();
  }
  if (items) items->Release();
  if (folder) folder->Release();
  app->Release();
  return contents;
}

namespace {

std::string Check(const std::string& name, int flags, const char* pragma) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, pragma, -1, &statement, nullptr) != SQLITE_OK) {
      result = sqlite3_errmsg(db);
    } else {
      result.clear();
      while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!result.empty()) result += "; ";
        result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      }
      if (result.empty()) result = sqlite3_errmsg(db);
    }
    // The statement has to go before the connection, since sqlite3_close refuses while one is
    // open. Both calls accept null, which covers a failed prepare or open.
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace

std::string IntegrityCheck(const std::string& path) {
  // Without SQLITE_OPEN_CREATE, a missing file gives "cannot open" rather than a new empty
  // database.
  return Check(path, SQLITE_OPEN_READWRITE, "PRAGMA integrity_check");
}

std::string MainFileCheck(const std::string& path) {
  // The immutable parameter makes SQLite skip locking and the WAL; it is only parsed because
  // SQLITE_OPEN_URI is set.
  return Check("file:" + path + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, "PRAGMA quick_check");
}

}  // namespace trust
