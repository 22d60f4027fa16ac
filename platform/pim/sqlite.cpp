#include "pim/sqlite.h"

namespace pim {

namespace {

// Before SQLite is first used (a static initialiser runs before main, on one
// thread): no memory statistics. The library is built without lookaside, so
// every small allocation goes through its allocator, which takes one global
// mutex for the statistics; connections reading on several threads at once
// (a first load, the judgement of the file) then wait on each other.
const bool kConfigured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

}  // namespace

void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Statement::Statement(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK) stmt_.reset(stmt);
}

std::u16string_view Statement::Text16(int column) const {
  auto* text = static_cast<const char16_t*>(sqlite3_column_text16(get(), column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes16(get(), column)) / sizeof(char16_t)};
}

std::string_view Statement::Text8(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(get(), column));
  if (!text) return {};
  return {text, static_cast<size_t>(sqlite3_column_bytes(get(), column))};
}

int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int QueryInt(sqlite3* db, const char* sql, int64_t* value) {
  Statement query(db, sql);
  if (!query.ok()) return sqlite3_errcode(db);
  int rc = query.Step();
  if (rc != SQLITE_ROW) return rc;
  *value = query.Int(0);
  return SQLITE_OK;
}

}  // namespace pim
