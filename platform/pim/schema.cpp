#include "pim/schema.h"
#include <string>
#include "pim/sqlite.h"
#include "pim/uid.h"

namespace pim {

namespace {

// Gives every task that has none a new UID, created and last modified now.
int GiveTasksIdentity(sqlite3* db) {
  Statement missing(db, "SELECT oid FROM tasks WHERE uid = ''");
  Statement give(db, "UPDATE tasks SET uid = ?2, created = ?3, modified = ?3 WHERE oid = ?1");
  if (!missing.ok() || !give.ok()) return sqlite3_errcode(db);
  int64_t now = NowUtc();
  int rc;
  while ((rc = missing.Step()) == SQLITE_ROW) {
    std::string uid = NewUid();
    if (uid.empty()) return SQLITE_ERROR;
    give.Bind(1, missing.Int(0));
    give.Bind(2, std::string_view(uid));
    give.Bind(3, now);
    if ((rc = give.Step()) != SQLITE_DONE) return rc;
    give.Reset();
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A migration: SQL, then (when there is one) a step SQL cannot do, then SQL.
struct Migration {
  const char* sql;
  int (*step)(sqlite3*);
  const char* after;
};

// migrations[v] brings a store from version v to v + 1. Version 0 is the new,
// empty file that the store makes itself.
const Migration migrations[kSchemaVersion] = {
    // 0 -> 1. Oids come from objects: AUTOINCREMENT never hands out one twice,
    // even after the highest was deleted.
   {    "CREATE TABLE objects(oid INTEGER PRIMARY KEY AUTOINCREMENT, type INTEGER NOT NULL, parent INTEGER);"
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
    nullptr, nullptr},
    // 1 -> 2. Every task gets an identity that holds beyond this store: a
    // UID, its creation and last change as seconds since 1970 (UTC), and the
    // count of its changes; kept, the iCalendar lines of what another
    // program wrote into it that the store does not model; and rule. A
    // deleted task goes to the trash with its oid (which AUTOINCREMENT never
    // hands out again) and leaves a tombstone of its UID until sync has told
    // every account.
    {"ALTER TABLE tasks ADD COLUMN uid TEXT NOT NULL DEFAULT '';"
     "ALTER TABLE tasks ADD COLUMN created INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE tasks ADD COLUMN modified INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE tasks ADD COLUMN sequence INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE tasks ADD COLUMN kept TEXT NOT NULL DEFAULT '';"
     // The whole RRULE of a task that recurs by more than a period.
     "ALTER TABLE tasks ADD COLUMN rule TEXT NOT NULL DEFAULT '';",
     GiveTasksIdentity,
     "CREATE UNIQUE INDEX tasks_uid ON tasks(uid);"
     "CREATE TABLE trash(oid INTEGER PRIMARY KEY, subject TEXT NOT NULL, categories TEXT NOT NULL,"
     " note TEXT NOT NULL, importance INTEGER NOT NULL, start_day INTEGER, due_day INTEGER,"
     " complete INTEGER NOT NULL, completed_day INTEGER, recurrence INTEGER NOT NULL, uid TEXT NOT NULL,"
     " created INTEGER NOT NULL, modified INTEGER NOT NULL, sequence INTEGER NOT NULL, kept TEXT NOT NULL,"
     " rule TEXT NOT NULL, deleted INTEGER NOT NULL);"
     "CREATE TABLE tombstones(uid TEXT PRIMARY KEY, deleted INTEGER NOT NULL);"},
    // 2 -> 3. Sync's state. Per account: the collection it syncs with, its
    // sync-token, and how its last pass went. Per account and task (by UID):
    // the item's href and ETag on the server, the item's text both sides
    // last agreed on, and the local task's sequence when it was that text
    // (-1 while the local task is still to push). A task deleted here whose
    // UID an account still has is a delete to push there. A trashed task
    // may be a conflict copy: the account that made it and the UID of the
    // task it lost to.
    {"CREATE TABLE sync_accounts(name TEXT PRIMARY KEY, collection TEXT NOT NULL, token TEXT NOT NULL,"
     " last_sync INTEGER NOT NULL, last_result TEXT NOT NULL);"
     "CREATE TABLE sync_items(account TEXT NOT NULL, uid TEXT NOT NULL, href TEXT NOT NULL, etag TEXT NOT NULL,"
     " base TEXT NOT NULL, base_sequence INTEGER NOT NULL, PRIMARY KEY(account, uid));"
     "CREATE INDEX sync_items_uid ON sync_items(uid);"
     "ALTER TABLE trash ADD COLUMN conflict_account TEXT NOT NULL DEFAULT '';"
     "ALTER TABLE trash ADD COLUMN conflict_of TEXT NOT NULL DEFAULT '';",
     nullptr, nullptr},
    // 3 -> 4. Per account and task, a push on its way: the text sent and
    // the sequence of the task it was made of, from just before the request
    // until its outcome is saved, so that a pass cut off in between knows
    // its own write when the server shows it.
    {"CREATE TABLE sync_pushes(account TEXT NOT NULL, uid TEXT NOT NULL, text TEXT NOT NULL,"
     " sequence INTEGER NOT NULL, PRIMARY KEY(account, uid));",
     nullptr, nullptr},
    // 4 -> 5. Per account, the last entry of the change log at which the
    // account had nothing to push (0: not known), so that a pass finds at
    // once that nothing changed here since.
    {"ALTER TABLE sync_accounts ADD COLUMN settled_change INTEGER NOT NULL DEFAULT 0;", nullptr, nullptr},
};

int Apply(sqlite3* db, const Migration& migration) {
  int rc = Execute(db, migration.sql);
  if (rc == SQLITE_OK && migration.step) rc = migration.step(db);
  if (rc == SQLITE_OK && migration.after) rc = Execute(db, migration.after);
  return rc;
}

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
    int rc = Apply(db, migrations[version]);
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
    if (Apply(raw, migrations[v]) != SQLITE_OK) return false;
  std::string expected = SchemaText(raw);
  return !expected.empty() && SchemaText(db) == expected;
}

}  // namespace pim
