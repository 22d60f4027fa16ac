#include "pim/store_create.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include "pim/schema.h"

namespace pim {

namespace {

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};
constexpr size_t kUniquePart = 6;   // the XXXXXX of mkostemp

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes every missing folder of path's parent with mode 0700.
bool MakeParentFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// The temporary file that name belongs to (itself, or the one whose -wal,
// -shm or -journal it is), or "" when name is not of an attempt at path.
std::string AttemptOf(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + kUniquePart) return {};
  for (size_t i = prefix.size(); i < prefix.size() + kUniquePart; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return {};
  std::string attempt = name.substr(0, prefix.size() + kUniquePart);
  std::string rest = name.substr(attempt.size());
  if (rest.empty()) return attempt;
  for (const char* side : kSideFiles)
    if (rest == side) return attempt;
  return {};
}

void RemoveAttemptFiles(const std::string& attempt) {
  // The side files first: the temporary file, which carries the lock, goes last.
  for (const char* side : kSideFiles) unlink((attempt + side).c_str());
  unlink(attempt.c_str());
}

// Removes the files of an earlier attempt whose creator is gone: nobody
// holds the flock of its temporary file, or that file is gone too.
void RemoveIfDead(const std::string& attempt) {
  int fd = open(attempt.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) RemoveAttemptFiles(attempt);
    return;
  }
  struct stat info{};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
    RemoveAttemptFiles(attempt);
  close(fd);
}


// Makes the temporary file of a new attempt and takes its flock; -1 when
// that cannot be done. A cleaner may take the name between the two steps:
// the file at the name must still be the one locked.
int StartAttempt(std::string* temporary) {
  for (int tries = 0; tries < 3; ++tries) {
    std::string name = *temporary;
    int fd = mkostemp(name.data(), O_CLOEXEC);   // mode 0600
    if (fd < 0) return -1;
    struct stat opened{}, named{};
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && stat(name.c_str(), &named) == 0 &&
        opened.st_ino == named.st_ino && opened.st_dev == named.st_dev) {
      *temporary = name;
      return fd;
    }
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

}  // namespace

void RemoveDeadAttempts(const std::string& path) {
  std::string folder = FolderOf(path), prefix = NameOf(path) + ".new-";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::set<std::string> attempts;
  while (const dirent* entry = readdir(dir)) {
    std::string attempt = AttemptOf(entry->d_name, prefix);
    if (!attempt.empty()) attempts.insert(folder + "/" + attempt);
  }
  closedir(dir);
  for (const std::string& attempt : attempts) RemoveIfDead(attempt);
}

std::optional<Failure> CreateStoreFile(const std::string& path) {
  if (!MakeParentFolders(path))
    return Failure{E_ACCESSDENIED, "cannot create the folder of " + path + ": " + std::strerror(errno)};
  std::string temporary = path + ".new-XXXXXX";
  int attempt = StartAttempt(&temporary);
  if (attempt < 0) return Failure{E_ACCESSDENIED, "cannot create " + path + ": " + std::strerror(errno)};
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
  // Only now, with SQLite done with the file (closing another descriptor on
  // it earlier would drop SQLite's locks) and its name gone, the lock goes.
  close(attempt);
  if (!built) return Failure{E_FAIL, "cannot create the store " + path};
  // The new name must survive a power cut like the data behind it.
  if (int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return std::nullopt;
}

}  // namespace pim
