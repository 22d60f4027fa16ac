// The store is judged through read-only connections while a SHARED lock on
// the file is held, so that no writer can fold its WAL back and remove it
// meanwhile, and inside one read transaction, so that what is judged is one
// committed state. Which connection depends on whether anyone can be using
// the store in WAL mode, which needs both its -wal and its -shm:
// - both there: a read-only connection on the live file, which reads the
//   WAL through the -shm as every other connection does;
// - one missing: nobody can write to the file or its -wal until it appears
//   (and our lock keeps out the writers that need neither), so the file is
//   read as it is, immutable, when there is no -wal, else a private copy of
//   file and -wal is judged. Nothing is made beside a file that may not be
//   ours. When the missing one has appeared by the end, the store is judged
//   again, live.
// A read-only connection cannot write, so no trigger of the file runs, and it
// never folds the WAL back when it closes.
#include "pim/store_check.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>
#include "pim/schema.h"
#include "pim/store.h"

namespace pim {

namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool Exists(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

// What a SQLite result code says about path.
Failure Unreadable(const std::string& path, sqlite3* db, int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Busy(path);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return Failure{E_FAIL, path + " is damaged: " + sqlite3_errmsg(db)};
    default: {
      HRESULT error = HresultFromSqlite(rc);
      return Failure{SUCCEEDED(error) ? E_FAIL : error, "cannot read " + path + ": " + sqlite3_errmsg(db)};
    }
  }
}

sqlite3_file* FileOf(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return nullptr;
  return file;
}

// A SHARED lock on the file behind a connection that itself reads nothing,
// taken through SQLite's own descriptor: opening and closing another
// descriptor on the file would drop the POSIX locks of every connection of
// this process to it.
class SharedLock {
 public:
  SharedLock(sqlite3_file* file, const Deadline& deadline) : file_(file) {
    for (int attempt = 0;; ++attempt) {
      result_ = file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED);
      if (result_ != SQLITE_BUSY || !WaitForLock(deadline, attempt)) break;
    }
  }
  ~SharedLock() {
    if (result_ == SQLITE_OK) file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
  }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  int result() const { return result_; }

 private:
  sqlite3_file* file_;
  int result_ = SQLITE_OK;
};

// Checks the header of the file: a SQLite file, ours by application id, of a
// version we know, in our text encoding.
std::optional<Failure> CheckHeader(sqlite3_file* file, const std::string& path, CheckedStore* checked) {
  unsigned char header[100];
  int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  if (rc == SQLITE_IOERR_SHORT_READ || (rc == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) != 0))
    return Failure{E_FAIL, path + " is not a task store"};
  if (rc != SQLITE_OK) return Failure{E_ACCESSDENIED, "cannot read " + path + ": " + sqlite3_errstr(rc)};
  if (BigEndian32(header + 68) != static_cast<uint32_t>(kApplicationId))
    return Failure{E_FAIL, path + " is a database of another program"};
  int version = static_cast<int>(BigEndian32(header + 60));
  if (version > kSchemaVersion)
    return Failure{E_FAIL, path + " is from a newer version of the store (" + std::to_string(version) + ")"};
  if (BigEndian32(header + 56) != 2) return Failure{E_FAIL, path + " is not a task store"};
  checked->walMode = header[18] == 2 && header[19] == 2;
  return std::nullopt;
}

// A file: URI for path with the given query; every byte that could end or
// change the path is escaped.
std::string Uri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      uri += static_cast<char>(c);
    } else {
      static const char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + query;
}

// Integrity, identity, version and exact schema, as db sees the store, all
// of one committed state: db is inside a read transaction.
std::optional<Failure> JudgeState(sqlite3* db, const std::string& path, CheckScope scope, CheckedStore* checked) {
  int rc;
  if (scope == CheckScope::kWhole) {
    Statement check(db, "PRAGMA quick_check");
    if (!check.ok()) return Unreadable(path, db, sqlite3_errcode(db));
    rc = check.Step();
    if (rc != SQLITE_ROW) return Unreadable(path, db, rc);
    if (check.Text8(0) != "ok") return Failure{E_FAIL, path + " is damaged: " + std::string(check.Text8(0))};
  }
  int64_t userVersion = 0, applicationId = 0;
  if ((rc = QueryInt(db, "PRAGMA user_version", &userVersion)) != SQLITE_OK ||
      (rc = QueryInt(db, "PRAGMA application_id", &applicationId)) != SQLITE_OK)
    return Unreadable(path, db, rc);
  if (applicationId != kApplicationId) return Failure{E_FAIL, path + " is a database of another program"};
  if (userVersion > kSchemaVersion)
    return Failure{E_FAIL, path + " is from a newer version of the store (" + std::to_string(userVersion) + ")"};
  if (!SchemaMatches(db, static_cast<int>(userVersion))) return Failure{E_FAIL, path + " has an unknown schema"};
  checked->version = static_cast<int>(userVersion);
  return std::nullopt;
}

// Opens what (a path, or a URI) read-only and judges the store through it.
std::optional<Failure> Judge(const std::string& what, int flags, const std::string& path, const Deadline* deadline,
                             CheckScope scope, CheckedStore* checked) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(what.c_str(), &raw, SQLITE_OPEN_READONLY | flags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return Unreadable(path, raw, rc);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  ConfigureConnection(raw, deadline);
  if ((rc = Execute(raw, "BEGIN")) != SQLITE_OK) return Unreadable(path, raw, rc);
  auto failure = JudgeState(raw, path, scope, checked);
  Execute(raw, "ROLLBACK");
  return failure;
}

// A private folder, removed with what is in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tivvel-check-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Copies the store file, read through SQLite's descriptor, to copy.
bool CopyStore(sqlite3_file* handle, const std::string& copy) {
  sqlite3_int64 size = 0;
  if (handle->pMethods->xFileSize(handle, &size) != SQLITE_OK) return false;
  int out = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (sqlite3_int64 at = 0; ok && at < size; at += static_cast<sqlite3_int64>(buffer.size())) {
    int chunk = static_cast<int>(std::min<sqlite3_int64>(size - at, static_cast<sqlite3_int64>(buffer.size())));
    ok = handle->pMethods->xRead(handle, buffer.data(), chunk, at) == SQLITE_OK &&
         write(out, buffer.data(), static_cast<size_t>(chunk)) == chunk;
  }
  return close(out) == 0 && ok;
}

// The store as it is while nobody can use it in WAL mode (see the top): file
// is where it is, handle reads it, path is what the user named.
std::optional<Failure> JudgeQuiet(sqlite3_file* handle, const std::string& file, bool wal, const std::string& path,
                                  const Deadline* deadline, CheckScope scope, CheckedStore* checked) {
  if (!wal) return Judge(Uri(file, "?immutable=1"), SQLITE_OPEN_URI, path, deadline, scope, checked);
  ScratchFolder scratch;
  std::string copy = scratch.path() + "/store";
  std::error_code error;
  if (scratch.path().empty() || !CopyStore(handle, copy) ||
      !std::filesystem::copy_file(file + "-wal", copy + "-wal", error))
    return Failure{E_FAIL, "cannot check " + path + ": it and its -wal cannot be copied to a private folder"};
  return Judge(copy, 0, path, deadline, scope, checked);
}

}  // namespace

std::optional<Failure> CheckStoreFile(const std::string& path, const Deadline* deadline, CheckedStore* checked,
                                      CheckScope scope) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return Failure{E_FAIL, path + ": " + std::strerror(errno)};
  if (!S_ISREG(info.st_mode)) return Failure{E_FAIL, path + " is not a regular file"};
  // SQLite keeps the -wal and -shm beside the file a symbolic link leads to.
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return Failure{E_FAIL, path + ": " + std::strerror(errno)};
  std::string file(resolved);
  std::free(resolved);
  // This connection only holds the lock and reads the header through its
  // descriptor: it never reads through SQLite, so it makes no -wal or -shm.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Connection holder(raw);
  if (rc != SQLITE_OK) return Failure{HresultFromSqlite(rc), "cannot open " + path + ": " + sqlite3_errstr(rc)};
  sqlite3_file* handle = FileOf(raw);
  if (!handle) return Failure{E_FAIL, "cannot read " + path};
  SharedLock lock(handle, *deadline);
  if (lock.result() == SQLITE_BUSY) return Busy(path);
  if (lock.result() != SQLITE_OK) return Failure{E_FAIL, "cannot lock " + path + ": " + sqlite3_errstr(lock.result())};
  if (auto failure = CheckHeader(handle, path, checked)) return failure;
  bool wal = Exists(file + "-wal"), shm = Exists(file + "-shm");
  if (!wal || !shm) {
    auto verdict = JudgeQuiet(handle, file, wal, path, deadline, scope, checked);
    if (!Exists(file + (wal ? "-shm" : "-wal"))) return verdict;
  }
  return Judge(file, 0, path, deadline, scope, checked);
}

}  // namespace pim
