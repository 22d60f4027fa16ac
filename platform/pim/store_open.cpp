// Finding, creating and checking the store file before Store uses it.
//
// A file that comes from elsewhere is looked at without writing to it, through
// an immutable read-only connection: first its header (a SQLite file, ours by
// application id, a version we know), then integrity and the exact schema. Only a
// file that passes is opened for writing. A new store is built under a
// temporary name and linked into place, so no half-made store is ever seen
// under the real name, and two processes creating it at once agree.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include "kernel/settings.h"
#include "pim/schema.h"
#include "pim/store.h"
#include "pim/store_open.h"

namespace pim {

namespace {

// How long a statement waits for another connection's lock.
int BusyTimeoutMs() {
  static const auto timeout = tivvel::kernel::MillisecondsSetting("TIVVEL_BUSY_TIMEOUT_MS", std::chrono::seconds(5));
  return static_cast<int>(timeout.count());
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Makes every missing folder of path's parent with mode 0700.
bool MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

Failure Fail(HRESULT error, std::string message) { return Failure{error, std::move(message)}; }

std::optional<Failure> CreateStoreFile(const std::string& path) {
  if (!MakeParentFolders(path)) return Fail(E_ACCESSDENIED, "cannot create the folder of " + path + ": " + std::strerror(errno));
  std::string temporary = path + ".new-XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);   // mode 0600
  if (fd < 0) return Fail(E_ACCESSDENIED, "cannot create " + path + ": " + std::strerror(errno));
  close(fd);
  bool built = false;
  {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(temporary.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (rc == SQLITE_OK) {
      std::string setup = "PRAGMA encoding = 'UTF-16le'; PRAGMA application_id = " +
                          std::to_string(kApplicationId) + "; PRAGMA journal_mode = WAL; BEGIN;";
      built = Execute(raw, setup.c_str()) == SQLITE_OK && Migrate(raw, 0) == SQLITE_OK &&
              Execute(raw, "COMMIT") == SQLITE_OK;
    }
  }   // closing the last connection folds the WAL back and removes it
  if (built && link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) built = false;
  unlink(temporary.c_str());
  if (!built) return Fail(E_FAIL, "cannot create the store " + path);
  // The new name must survive a power cut like the data behind it.
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return std::nullopt;
}

// Checks the header of the file behind db: a SQLite file, ours by
// application id, of a version we know, in our text encoding. Read through
// SQLite's own descriptor: opening and closing another descriptor on the file
// would drop the POSIX locks of every connection of this process to it.
std::optional<Failure> CheckHeader(sqlite3* db, const std::string& path, int* version) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return Fail(E_FAIL, "cannot read " + path);
  unsigned char header[100];
  int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  if (rc == SQLITE_IOERR_SHORT_READ || (rc == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) != 0))
    return Fail(E_FAIL, path + " is not a task store");
  if (rc != SQLITE_OK) return Fail(E_ACCESSDENIED, "cannot read " + path + ": " + sqlite3_errstr(rc));
  if (BigEndian32(header + 68) != static_cast<uint32_t>(kApplicationId))
    return Fail(E_FAIL, path + " is a database of another program");
  *version = static_cast<int>(BigEndian32(header + 60));
  if (*version > kSchemaVersion)
    return Fail(E_FAIL, path + " is from a newer version of the store (" + std::to_string(*version) + ")");
  if (BigEndian32(header + 56) != 2) return Fail(E_FAIL, path + " is not a task store");
  return std::nullopt;
}

// A file: URI for path; every byte that could end or change the path is escaped.
std::string ImmutableUri(const std::string& path) {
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
  return uri + "?immutable=1";
}

int QueryInt(sqlite3* db, const char* sql, int64_t* value) {
  Statement query(db, sql);
  if (!query.ok()) return sqlite3_errcode(db);
  int rc = query.Step();
  if (rc != SQLITE_ROW) return rc;
  *value = query.Int(0);
  return SQLITE_OK;
}

std::optional<Failure> CheckFile(const std::string& path, int* version) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return Fail(E_FAIL, path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Fail(E_FAIL, path + " is not a regular file");
  // immutable: no locks and no -wal or -shm made beside a file that may not
  // be ours; a store's uncommitted WAL is not needed to judge its main file.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return Fail(HresultFromSqlite(rc), "cannot open " + path + ": " + sqlite3_errstr(rc));
  if (auto failure = CheckHeader(raw, path, version)) return failure;
  ConfigureConnection(raw);
  Statement check(raw, "PRAGMA quick_check");
  if (!check.ok()) return Fail(E_FAIL, path + " is damaged: " + sqlite3_errmsg(raw));
  rc = check.Step();
  if (rc != SQLITE_ROW || check.Text8(0) != "ok") {
    std::string why = rc == SQLITE_ROW ? std::string(check.Text8(0)) : sqlite3_errmsg(raw);
    return Fail(E_FAIL, path + " is damaged: " + why);
  }
  int64_t userVersion = 0, applicationId = 0;
  if (QueryInt(raw, "PRAGMA user_version", &userVersion) != SQLITE_OK ||
      QueryInt(raw, "PRAGMA application_id", &applicationId) != SQLITE_OK)
    return Fail(E_FAIL, path + " is damaged: " + sqlite3_errmsg(raw));
  if (applicationId != kApplicationId) return Fail(E_FAIL, path + " is a database of another program");
  if (userVersion > kSchemaVersion)
    return Fail(E_FAIL, path + " is from a newer version of the store (" + std::to_string(userVersion) + ")");
  if (!SchemaMatches(raw, static_cast<int>(userVersion))) return Fail(E_FAIL, path + " has an unknown schema");
  *version = static_cast<int>(userVersion);
  return std::nullopt;
}

}  // namespace

void ConfigureConnection(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, BusyTimeoutMs());
  Execute(db, "PRAGMA trusted_schema = OFF; PRAGMA cell_size_check = ON;");
}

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

std::variant<Connection, Failure> OpenStoreFile(const std::string& path) {
  if (path.empty()) return Fail(E_INVALIDARG, "no store file given");
  struct stat info{};
  if (lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(E_ACCESSDENIED, path + ": " + std::strerror(errno));
    if (auto failure = CreateStoreFile(path)) return *failure;
  }
  int version = 0;
  if (auto failure = CheckFile(path, &version)) return *failure;

  // NOMUTEX: Store serialises every use of its connection with its own lock.
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) return Fail(HresultFromSqlite(rc), "cannot open " + path + ": " + sqlite3_errstr(rc));
  ConfigureConnection(raw);
  // Already WAL (we made it so); these write nothing unless it is not.
  Execute(raw, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
  if (version < kSchemaVersion) {
    rc = Execute(raw, "BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) {
      int64_t current = 0;
      rc = QueryInt(raw, "PRAGMA user_version", &current);
      if (rc == SQLITE_OK && current < kSchemaVersion) rc = Migrate(raw, static_cast<int>(current));
      rc = Execute(raw, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK") == SQLITE_OK ? rc : sqlite3_errcode(raw);
    }
    if (rc != SQLITE_OK) return Fail(HresultFromSqlite(rc), "cannot upgrade " + path + ": " + sqlite3_errstr(rc));
  }
  return db;
}

}  // namespace pim
