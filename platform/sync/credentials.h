// Where an account's password comes from. It is held in memory only for the
// sync, never written, logged or passed on a command line.
#pragma once
#include <string>
#include "sync/accounts.h"
#include "sync/http.h"

namespace tivvel::sync {

// The first line of a password file; refused unless the file is a regular
// file that only its owner may read (mode 0600 or stricter).
bool ReadPasswordFile(const std::string& path, std::string* password, std::string* error);
// The first line that command (run by /bin/sh, its standard error and input
// the caller's) prints; refused when it fails or prints nothing.
bool RunPasswordCommand(const std::string& command, std::string* password, std::string* error);

// The credentials of an account for its HttpClient, its password read.
bool AccountCredentials(const Account& account, HttpCredentials* credentials, std::string* error);

}  // namespace tivvel::sync
