/*
 * Keeps the sync accounts in a text file of sections and "key = value" lines. Loading and saving
 * share one table of keys, so what one writes the other understands. Loading reads the whole file
 * before it checks the URLs, and saving builds the whole text before it touches the disk. Failures
 * return false with a message for the user in *error.
 */
#include "sync/accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tivvel::sync {

namespace {

// Ties a key of the file to the Account member that holds its value. The account's name has no
// entry, as it stands in the section header.
struct Field {
  const char* key;
  std::string Account::*member;
};
// SaveAccounts writes the keys in this order, while LoadAccounts takes them in any order. A new
// entry here is enough for both to handle another string member.
const Field kFields[] = {{"url", &Account::url},
                         {"collection", &Account::collection},
                         {"user", &Account::user},
                         {"password-file", &Account::passwordFile},
                         {"password-command", &Account::passwordCommand},
                         {"ca-file", &Account::caFile}};

// Dropping '\r' lets a file with CRLF line ends load like one with plain line feeds.
std::string Trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// Makes every missing folder of path's parent, the last with mode 0700.
bool MakeFolder(const std::string& file, std::string* error) {
  std::string folder = file.substr(0, file.rfind('/'));
  if (folder.empty()) return true;
  // The search starts at 1 to step over the root slash. For "/a/b/sync.conf" it makes "/a" with
  // 0755, then "/a/b" with 0700. Folders that exist already keep their mode.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    bool last = at == std::string::npos;
    std::string part = last ? folder : folder.substr(0, at);
    if (mkdir(part.c_str(), last ? 0700 : 0755) != 0 && errno != EEXIST) {
      *error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (last) break;
  }
  return true;
}

}  // namespace

std::string AccountsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative or empty XDG_CONFIG_HOME is ignored and HOME is used instead. With neither, the
  // path is relative to the working directory.
  if (config && config[0] == '/') base = config;
  else if (const char* home = std::getenv("HOME")) base = std::string(home) + "/.config";
  else base = ".config";
  return base + "/tivvel/sync.conf";
}

bool ValidAccountName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '-') return false;
  // The words of tivvel-pim's sync commands would not name the account.
  for (const char* word : {"add", "remove", "list", "status"})
    if (name == word) return false;
  // The unsigned type matters: isalnum is undefined for the negative values a plain char may take.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

bool UsableUrl(const std::string& url, std::string* why) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    *why = "the URL is http://... or https://..., not \"" + url + "\"";
    return false;
  }
  size_t start = url.find("://") + 3;
  size_t end = url.find_first_of("/?#", start);
  if (url.substr(start, end == std::string::npos ? std::string::npos : end - start).find('@') != std::string::npos) {
    *why = "the URL carries a user name: give it with --user, and the password with --password-file or "
           "--password-command";
    return false;
  }
  return true;
}

bool LoadAccounts(const std::string& path, std::vector<Account>* accounts, std::string* error) {
  accounts->clear();
  struct stat st {};
  // Only ENOENT means "no accounts yet". Other stat failures go on to the open below, so that an
  // unreadable file is not mistaken for an empty one.
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;
  std::ifstream file(path);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    auto bad = [&] {
      *error = path + " line " + std::to_string(number) + ": not a line of an account (\"" + text + "\")";
      return false;
    };
    if (text.front() == '[') {
      // A lone "[" fails the first test, so size() - 2 cannot wrap around. "[]" gives an empty
      // name, which is refused.
      if (text.back() != ']' || !ValidAccountName(text.substr(1, text.size() - 2))) return bad();
      accounts->emplace_back();
      accounts->back().name = text.substr(1, text.size() - 2);
      continue;
    }
    // The line is split at its first '=', so a value may contain more of them, as a command often
    // does.
    size_t equals = text.find('=');
    if (accounts->empty() || equals == std::string::npos) return bad();
    std::string key = Trim(text.substr(0, equals)), value = Trim(text.substr(equals + 1));
    bool known = false;
    // A key given twice in one section keeps its last value.
    for (const Field& f : kFields)
      if (key == f.key) accounts->back().*f.member = value, known = true;
    if (!known) return bad();
  }
  // This waits until all lines are read because a section's url may come after its other keys. An
  // empty collection is normal, so the url is checked in its place. On failure *accounts still
  // holds what was read.
  for (const Account& a : *accounts) {
    std::string why;
    if (!UsableUrl(a.url, &why) || !UsableUrl(a.collection.empty() ? a.url : a.collection, &why)) {
      *error = path + ", account " + a.name + ": " + why;
      return false;
    }
  }
  return true;
}

bool SaveAccounts(const std::string& path, const std::vector<Account>& accounts, std::string* error) {
  std::ostringstream text;
  text << "# tivvel-pim's sync accounts (tivvel-pim sync add/remove). No password is kept here:\n"
          "# it is read from the password file or command at each sync.\n";
  for (const Account& a : accounts) {
    text << "\n[" << a.name << "]\n";
    for (const Field& f : kFields) {
      const std::string& value = a.*f.member;
      // LoadAccounts trims values and reads line by line, so such a value would come back changed
      // or split into other lines. Refusing it here leaves the old file untouched.
      if (value.find_first_of("\r\n") != std::string::npos || Trim(value) != value) {
        *error = std::string("the ") + f.key + " of account " + a.name + " has a line break or surrounding spaces";
        return false;
      }
      if (!value.empty()) text << f.key << " = " << value << "\n";
    }
  }
  if (!MakeFolder(path, error)) return false;
  // The temporary file lies in the same folder because rename cannot cross file systems. mkstemp
  // replaces the X's in place, so temporary then holds the real name.
  std::string temporary = path + ".XXXXXX";
  int fd = mkstemp(temporary.data());   // mode 0600
  if (fd < 0) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string content = text.str();
  bool written = true;
  // write may take only part of the content, so the loop goes on from at. An interrupted call is
  // repeated, and a result of 0 counts as failure rather than looping forever.
  for (size_t at = 0; at < content.size() && written;) {
    ssize_t n = write(fd, content.data() + at, content.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  written = written && fsync(fd) == 0;
  // Kept now because close and unlink may overwrite errno before the message is made.
  int saved = errno;
  // close stands first so that it runs even when writing has failed.
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    if (written) saved = errno;
    unlink(temporary.c_str());
    *error = "cannot write " + path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

}  // namespace tivvel::sync
