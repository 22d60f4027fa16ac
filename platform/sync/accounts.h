// The sync accounts of a user, in $XDG_CONFIG_HOME/tivvel/sync.conf
// ($HOME/.config when unset): one [NAME] section per account with its URL,
// the collection found from it, the user name, and where the password comes
// from (a file or a command), never the password itself.
//
// The file is written whole to a temporary file (mode 0600) and renamed over
// the old one, so a reader sees the old accounts or the new, never a part;
// the folder is made with mode 0700.
#pragma once
#include <string>
#include <vector>

namespace tivvel::sync {

struct Account {
  std::string name;              // letters, digits, '.', '_', '-'; 1 to 64 of them, not starting with '-',
                                 // and not add, remove, list or status
  std::string url;               // as the user gave it
  std::string collection;        // the task collection found from it
  std::string user;              // empty: no authentication
  std::string passwordFile;      // absolute path, or empty
  std::string passwordCommand;   // run by /bin/sh, or empty
  std::string caFile;            // absolute path, or empty: the system's CAs
};

std::string AccountsPath();

bool ValidAccountName(const std::string& name);
// Whether url is an http or https URL without a user name or password in
// it (those have places of their own); else *why says what is wrong.
bool UsableUrl(const std::string& url, std::string* why);

// The accounts in path, in the file's order; a missing file holds none, and
// an account whose URL is not usable is refused.
bool LoadAccounts(const std::string& path, std::vector<Account>* accounts, std::string* error);
// Replaces path's accounts; a value with a line break is refused.
bool SaveAccounts(const std::string& path, const std::vector<Account>& accounts, std::string* error);

}  // namespace tivvel::sync
