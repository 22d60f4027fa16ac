// Finding, creating, checking and opening the store file for Store.
//
// A file that is there already is judged first without writing to it
// (store_check.h); only a file that passes is opened for writing. Every step
// of an open waits for locks until one shared deadline, so a store that
// another program keeps locked costs one busy timeout, not one per step.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include "kernel/settings.h"
#include "pim/schema.h"
#include "pim/store.h"
#include "pim/store_check.h"
#include "pim/store_create.h"
#include "pim/store_open.h"

namespace pim {

namespace {

// SQLite's busy handler for a connection that waits until a deadline.
int WaitUntilDeadline(void* deadline, int attempt) {
  return WaitForLock(*static_cast<const Deadline*>(deadline), attempt) ? 1 : 0;
}

// A failure of the read-write connection to a checked store.
Failure CannotUse(const std::string& path, const char* what, int rc) {
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) return Busy(path);
  return Failure{HresultFromSqlite(rc), std::string("cannot ") + what + " " + path + ": " + sqlite3_errstr(rc)};
}

// The read-write connection to a store file that is there, with every
// connection's settings.
std::variant<Connection, Failure> OpenConnection(const std::string& path, const Deadline* deadline) {
  // NOMUTEX: Store serialises every use of its connection with its own lock.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return CannotUse(path, "open", rc);
  ConfigureConnection(raw, deadline);
  Execute(raw, "PRAGMA synchronous = FULL");
  return db;
}

}  // namespace

int BusyTimeoutMs() {
  static const auto timeout = tivvel::kernel::MillisecondsSetting("TIVVEL_BUSY_TIMEOUT_MS", std::chrono::seconds(5));
  return static_cast<int>(timeout.count());
}

Deadline OpenDeadline() { return std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs()); }

bool WaitForLock(const Deadline& deadline, int attempt) {
  auto left = deadline - std::chrono::steady_clock::now();
  if (left <= Deadline::duration::zero()) return false;
  // Short steps first: most locks are held for a commit's few milliseconds.
  auto step = std::chrono::milliseconds(std::clamp(attempt + 1, 1, 20));
  std::this_thread::sleep_for(std::min<Deadline::duration>(left, step));
  return true;
}

Failure Busy(const std::string& path) {
  return Failure{HRESULT_FROM_WIN32(ERROR_BUSY), "the store " + path + " is busy: another program kept it locked for " +
                                                  std::to_string(BusyTimeoutMs()) + " ms"};
}

void ConfigureConnection(sqlite3* db, const Deadline* deadline) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_handler(db, WaitUntilDeadline, const_cast<Deadline*>(deadline));
  Execute(db, "PRAGMA trusted_schema = OFF; PRAGMA cell_size_check = ON;");
}

void WaitBusyTimeout(sqlite3* db) { sqlite3_busy_timeout(db, BusyTimeoutMs()); }

std::string DefaultStorePath() {
  if (const char* store = std::getenv("TIVVEL_STORE"); store && *store) return store;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') return std::string(data) + "/tivvel/pim.sqlite";
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable && *variable == '/') {
    home = variable;
  } else {
    passwd entry{}, *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) home = found->pw_dir;
  }
  return home + "/.local/share/tivvel/pim.sqlite";
}

namespace {

// Opens the store at path; with soundnessLeft, as OpenStoreFileForReading.
std::variant<Connection, Failure> Open(const std::string& path, const Deadline* deadline, bool* soundnessLeft) {
  if (soundnessLeft) *soundnessLeft = false;
  if (path.empty()) return Failure{E_INVALIDARG, "no store file given"};
  RemoveDeadAttempts(path);
  struct stat info{};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Failure{E_ACCESSDENIED, path + ": " + std::strerror(errno)};
    if (auto failure = CreateStoreFile(path)) return *failure;
  }
  CheckedStore checked;
  // Soundness may wait only when nothing has to be written before use;
  // a file the lighter judgement refuses is judged whole, so that the
  // failure is the one the whole judgement gives.
  bool light = soundnessLeft && !CheckStoreFile(path, deadline, &checked, CheckScope::kAllButSoundness) &&
               checked.walMode && checked.version == kSchemaVersion;
  if (!light) {
    checked = CheckedStore{};
    if (auto failure = CheckStoreFile(path, deadline, &checked)) return *failure;
  }

  auto opened = OpenConnection(path, deadline);
  auto* connection = std::get_if<Connection>(&opened);
  if (!connection) return opened;
  if (light) {
    *soundnessLeft = true;
    return opened;
  }
  Connection db = std::move(*connection);
  sqlite3* raw = db.get();
  int rc;
  if (!checked.walMode) {
    Statement mode(raw, "PRAGMA journal_mode = WAL");
    rc = mode.ok() ? mode.Step() : sqlite3_errcode(raw);
    if (rc != SQLITE_ROW) return CannotUse(path, "open", rc);
    if (mode.Text8(0) != "wal") return Failure{E_FAIL, "cannot put " + path + " in WAL mode"};
  }
  if (checked.version < kSchemaVersion) {
    rc = Execute(raw, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
      int64_t current = 0;
      rc = QueryInt(raw, "PRAGMA user_version", &current);
      if (rc == SQLITE_OK && current < kSchemaVersion) rc = Migrate(raw, static_cast<int>(current));
      rc = Execute(raw, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK") == SQLITE_OK ? rc : sqlite3_errcode(raw);
    }
    if (rc != SQLITE_OK) return CannotUse(path, "upgrade", rc);
  }
  return db;
}

}  // namespace

std::variant<Connection, Failure> OpenStoreFile(const std::string& path, const Deadline* deadline) {
  return Open(path, deadline, nullptr);
}

std::variant<Connection, Failure> OpenStoreFileForReading(const std::string& path, const Deadline* deadline,
                                                         bool* soundnessLeft) {
  return Open(path, deadline, soundnessLeft);
}

std::optional<Failure> JudgeStoreFile(const std::string& path, const Deadline* deadline) {
  CheckedStore checked;
  return CheckStoreFile(path, deadline, &checked);
}

std::variant<Connection, Failure> ReopenStoreFile(const std::string& path, const Deadline* deadline) {
  auto opened = OpenConnection(path, deadline);
  auto* connection = std::get_if<Connection>(&opened);
  if (!connection) return opened;
  int64_t applicationId = 0, version = 0;
  int rc = QueryInt(connection->get(), "PRAGMA application_id", &applicationId);
  if (rc == SQLITE_OK) rc = QueryInt(connection->get(), "PRAGMA user_version", &version);
  if (rc != SQLITE_OK) return CannotUse(path, "open", rc);
  if (applicationId != kApplicationId || version != kSchemaVersion)
    return Failure{E_FAIL, path + " is no longer the store that was opened"};
  return opened;
}

}  // namespace pim
