// Opening the store file for Store: creation, read-only checks, connection
// settings. Internal to the store.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include "objbase.h"
#include "pim/sqlite.h"

namespace pim {

struct Failure {
  HRESULT error;
  std::string message;
};

// A read-write connection to the checked (and, when older, upgraded) store
// at path, created when missing; or why it cannot be used.
std::variant<Connection, Failure> OpenStoreFile(const std::string& path);

// The settings every connection to a store gets: defensive, untrusted schema,
// cell size checks, the busy timeout.
void ConfigureConnection(sqlite3* db);

}  // namespace pim
