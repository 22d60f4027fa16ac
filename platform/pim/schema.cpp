#include "pim/schema.h"
#include <string>
#include "pim/sqlite.h"

namespace pim {

namespace {

// migrations[v] brings a store from version v to v + 1. Version 0 is the new,
// empty file that the store makes itself.
const char* const migrations[kSchemaVersion] = {
    // 0 -> 1. Oids come from objects: AUTOINCREMENT never hands out one twice,
    // even after the highest was deleted.
    "CREATE TABLE objects(oid INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL, parent INTEGER);"
    "CREATE INDEX objects_parent ON objects(parent);"
    "CREATE TABLE databases(oid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE tasks(oid INTEGER PRIMARY KEY, subject TEXT NOT NULL, categories TEXT NOT NULL,"
    " note TEXT NOT NULL, importance INTEGER NOT NULL, start_day INTEGER, due_day INTEGER,"
    " complete INTEGER NOT NULL, completed_day INTEGER, recurrence INTEGER NOT NULL);"
    "CREATE TABLE records(oid INTEGER PRIMARY KEY, data TEXT NOT NULL);"
    "CREATE TABLE changes(seq INTEGER PRIMARY KEY AUTOINCREMENT, message INTEGER NOT NULL,"
    " record INTEGER NOT NULL, database INTEGER NOT NULL);"
    "INSERT INTO objects(type) VALUES (3);"
    "INSERT INTO databases VALUES (last_insert_rowid(), 'Tasks Database');"
    "INSERT INTO objects(type) VALUES (3);"
    "INSERT INTO databases VALUES (last_insert_rowid(), 'Contacts Database');"
    "INSERT INTO objects(type) VALUES (3);"
    "INSERT INTO databases VALUES (last_insert_rowid(), 'Appointments Database');",
};

std::string SchemaText(sqlite3* db) {
  Statement list(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
  if (!list.ok()) return {};
  std::string text;
  while (list.Step() == SQLITE_ROW) {
    for (int column = 0; column < 4; ++column) {
      text += list.Text8(column);
      text += '\x1f';
    }
    text += '\n';
  }
  return text;
}

}  // namespace

int Migrate(sqlite3* db, int from) {
  for (int version = from; version < kSchemaVersion; ++version) {
    int rc = Execute(db, migrations[version]);
    if (rc != SQLITE_OK) return rc;
  }
  std::string pragma = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  return Execute(db, pragma.c_str());
}

bool SchemaMatches(sqlite3* db, int version) {
  if (version < 1 || version > kSchemaVersion) return false;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(raw);
    return false;
  }
  Connection reference(raw);
  for (int v = 0; v < version; ++v)
    if (Execute(raw, migrations[v]) != SQLITE_OK) return false;
  std::string expected = SchemaText(raw);
  return !expected.empty() && SchemaText(db) == expected;
}

}  // namespace pim
