#include "pim/store_copy.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include "pim/sqlite.h"
#include "pim/store.h"
#include "pim/store_open.h"

namespace pim {

namespace {

constexpr int kPagesPerStep = 256;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x {
  }, y{};
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// A new empty file beside near, mode 0600; "" when none can be made.
std::string TemporaryBeside(const std::string& near, const char* purpose) {
  std::string name = near + "." + purpose + "-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return "";
  close(fd);
  return name;
}

void RemoveWithJournals(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
}

Connection OpenConnection(const std::string& path, int flags, std::string* message) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    *message = "cannot open " + path + ": " + sqlite3_errstr(rc);
    return nullptr;
  }
  Deadline deadline = OpenDeadline();
  ConfigureConnection(raw, &deadline);
  WaitBusyTimeout(raw);   // then the same wait for every lock as the store's own connections
  return db;
}

// The backup itself, of a store already known to be one.
bool CopyStore(const std::string& path, const std::string& target, bool replace, const CopyProgress& progress,
               std::string* message) {
  if (SameFile(path, target)) {
    *message = target + " is the store itself";
    return false;
  }
  Connection source = OpenConnection(path, SQLITE_OPEN_READONLY, message);
  if (!source) return false;
  // One read transaction over every step: the copy is of one snapshot, and
  // writers committing meanwhile neither wait for it nor restart it.
  Statement begin(source.get(), "SELECT count(*) FROM sqlite_schema");
  if (Execute(source.get(), "BEGIN") != SQLITE_OK || !begin.ok() || begin.Step() != SQLITE_ROW) {
    *message = "cannot read " + path + ": " + sqlite3_errmsg(source.get());
    return false;
  }
  std::string part = TemporaryBeside(target, "part");
  if (part.empty()) {
    *message = "cannot write " + target + ": " + std::strerror(errno);
    return false;
  }
  int rc;
  {
    Connection copy = OpenConnection(part, SQLITE_OPEN_READWRITE, message);
    if (!copy) {
      RemoveWithJournals(part);
      return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
    if (!backup) {
      *message = "cannot write " + target + ": " + sqlite3_errmsg(copy.get());
      RemoveWithJournals(part);
      return false;
    }
    do {
      rc = sqlite3_backup_step(backup, kPagesPerStep);
      if (progress) {
        int total = sqlite3_backup_pagecount(backup);
        progress(total - sqlite3_backup_remaining(backup), total);
      }
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) rc = sqlite3_errcode(copy.get());
  }  // closed: the copy is complete on disk, with no journal beside it
  Execute(source.get(), "COMMIT");
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    *message = "cannot write " + target + ": " + sqlite3_errstr(rc);
    RemoveWithJournals(part);
    return false;
  }
  // Without replace, link: it fails rather than take the place of a file
  // that appeared meanwhile.
  bool placed = replace ? rename(part.c_str(), target.c_str()) == 0 : link(part.c_str(), target.c_str()) == 0;
  if (!placed) *message = errno == EEXIST ? target + " exists" : "cannot write " + target + ": " + std::strerror(errno);
  if (!placed || !replace) RemoveWithJournals(part);
  if (!placed) return false;
  if (int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The records (oid to database) of the objects table of schema.
bool Records(sqlite3* db, const char* sql, std::map<int64_t, int64_t>* records) {
  Statement list(db, sql);
  if (!list.ok()) return false;
  int rc;
  while ((rc = list.Step()) == SQLITE_ROW) (*records)[list.Int(0)] = list.Int(1);
  return rc == SQLITE_DONE;
}

// Inside the open write transaction: the store's content (tasks, records,
// trash, tombstones) becomes that of the attached "restored", its change log
// goes on with an entry for every record that differs between the two, and
// oids never handed out again stay so.
int ReplaceContent(sqlite3* db) {
  std::map<int64_t, int64_t> before, after, differing;
  if (!Records(db, "SELECT oid, parent FROM main.objects WHERE type = 4", &before) ||
      !Records(db, "SELECT oid, parent FROM restored.objects WHERE type = 4", &after))
    return sqlite3_errcode(db);
  // Only what differs is announced: a record the same on both sides needs
  // no reading again, and a restore of a recent backup stays cheap for
  // every window that watches.
  if (!Records(db,
               "SELECT oid, 0 FROM (SELECT * FROM main.tasks EXCEPT SELECT * FROM restored.tasks)"
               " UNION SELECT oid, 0 FROM (SELECT * FROM restored.tasks EXCEPT SELECT * FROM main.tasks)"
               " UNION SELECT oid, 0 FROM (SELECT * FROM main.records EXCEPT SELECT * FROM restored.records)"
               " UNION SELECT oid, 0 FROM (SELECT * FROM restored.records EXCEPT SELECT * FROM main.records)"
               " UNION SELECT oid, 0 FROM (SELECT * FROM main.objects EXCEPT SELECT * FROM restored.objects)"
               " UNION SELECT oid, 0 FROM (SELECT * FROM restored.objects EXCEPT SELECT * FROM main.objects)",
               &differing))
    return sqlite3_errcode(db);
  int rc = Execute(db,
                   "DELETE FROM main.records; DELETE FROM main.tasks; DELETE FROM main.databases;"
                   " DELETE FROM main.objects;"
                   " INSERT INTO main.objects SELECT * FROM restored.objects;"
                   " INSERT INTO main.databases SELECT * FROM restored.databases;"
                   " INSERT INTO main.tasks SELECT * FROM restored.tasks;"
                   " INSERT INTO main.records SELECT * FROM restored.records;"
                   // The trash and the tombstones are the file's too: a task of the
                   // file must not also lie in the trash.
                   " DELETE FROM main.trash; DELETE FROM main.tombstones;"
                   " INSERT INTO main.trash SELECT * FROM restored.trash;"
                   " INSERT INTO main.tombstones SELECT * FROM restored.tombstones;"
                   " UPDATE main.sqlite_sequence SET seq = max(seq, coalesce((SELECT seq FROM"
                   " restored.sqlite_sequence WHERE name = 'objects'), 0)) WHERE name = 'objects';");
  if (rc != SQLITE_OK) return rc;
  Statement log(db, "INSERT INTO main.changes(message, record, database) VALUES (?1, ?2, ?3)");
  if (!log.ok()) return sqlite3_errcode(db);
  std::map<int64_t, std::pair<UINT, int64_t>> entries;  // by oid: message, database
  for (const auto& [oid, database] : before) entries[oid] = {DB_CEOID_RECORD_DELETED, database};
  for (const auto& [oid, database] : after)
    entries[oid] = {before.count(oid) ? DB_CEOID_CHANGED : DB_CEOID_CREATED, database};
  for (const auto& [oid, entry] : entries) {
    if (!differing.count(oid)) continue;
    log.Bind(1, int64_t{entry.first});
    log.Bind(2, oid);
    log.Bind(3, entry.second);
    rc = log.Step();
    log.Reset();
    if (rc != SQLITE_DONE) return rc;
  }
  return SQLITE_OK;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

bool BackupStore(const std::string& path, const std::string& target, bool replace, const CopyProgress& progress,
                 std::string* message) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    *message = "no store at " + path;
    return false;
  }
  HRESULT hr;
  // Kept open during the copy: the last connection to close, a writer, folds the WAL away.
  auto store = Store::Open(path, &hr, message);
  if (!store) return false;
  return CopyStore(path, target, replace, progress, message);
}

bool RestoreStore(const std::string& path, const std::string& source, std::string* keptAs, std::string* message) {
  struct stat info {};
  if (stat(source.c_str(), &info) != 0) {
    *message = source + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    *message = source + " is not a regular file";
    return false;
  }
  HRESULT hr;
  if (!Store::Open(path, &hr, message)) return false;
  if (SameFile(path, source)) {
    *message = source + " is the store itself";
    return false;
  }
  // The file is checked, and brought to this version, as a copy beside the
  // store: the user's file is never written.
  std::string checked = TemporaryBeside(path, "restore");
  std::error_code error;
  if (checked.empty() ||
      !std::filesystem::copy_file(source, checked, std::filesystem::copy_options::overwrite_existing, error)) {
    *message = "cannot copy " + source + " beside the store" + (error ? ": " + error.message() : "");
    if (!checked.empty()) RemoveWithJournals(checked);
    return false;
  }
  struct Cleanup {
    std::string path;
    ~Cleanup() { RemoveWithJournals(path); }
  } cleanup{checked};
  {
    std::string why;
    if (!Store::Open(checked, &hr, &why)) {
      *message = Replaced(why, checked, source);
      return false;
    }
  }
  Connection db = OpenConnection(path, SQLITE_OPEN_READWRITE, message);
  if (!db) return false;
  Statement attach(db.get(), "ATTACH ?1 AS restored");
  attach.Bind(1, std::string_view(checked));
  if (!attach.ok() || attach.Step() != SQLITE_DONE) {
    *message = "cannot read the copy of " + source + ": " + sqlite3_errmsg(db.get());
    return false;
  }
  attach = Statement();
  // The write lock first, so that what is kept is exactly what is replaced.
  int rc = Execute(db.get(), "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) {
    *message = rc == SQLITE_BUSY ? "the store is busy: another program kept it locked too long"
                                 : "cannot write " + path + ": " + sqlite3_errmsg(db.get());
    return false;
  }
  *keptAs = path + ".before-restore";
  if (!CopyStore(path, *keptAs, true, nullptr, message)) {
    Execute(db.get(), "ROLLBACK");
    return false;
  }
  rc = ReplaceContent(db.get());
  if (rc == SQLITE_OK) rc = Execute(db.get(), "COMMIT");
  if (rc != SQLITE_OK) {
    *message = "cannot write " + path + ": " + sqlite3_errstr(rc) + "; the store is unchanged";
    Execute(db.get(), "ROLLBACK");
    return false;
  }
  Execute(db.get(), "DETACH restored");
  return true;
}

}  // namespace pim
