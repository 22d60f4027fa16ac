// The store's schema: its version (PRAGMA user_version), the application id
// that marks a file as ours, and the migrations that bring a file from one
// version to the next.
#pragma once
#include <sqlite3.h>

namespace pim {

inline constexpr int kSchemaVersion = 5;
inline constexpr int kApplicationId = 0x54495656;   // "TIVV"

// Applies the migrations from version `from` up to kSchemaVersion inside the
// caller's transaction; the SQLite result code.
int Migrate(sqlite3* db, int from);

// True when db's tables and indexes are exactly those of the given version.
bool SchemaMatches(sqlite3* db, int version);

}  // namespace pim
