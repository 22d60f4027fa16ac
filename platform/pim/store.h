// The device's object store on SQLite: the Tasks database and the other
// databases, their records, oids, and the change log that notifications read.
//
// Open a Store per connection (Store::Open); it is not shared between threads
// without its own lock, which it has, so any thread may call it. Every write
// runs in one BEGIN IMMEDIATE transaction under a busy timeout and either
// commits whole or returns its failure HRESULT with nothing changed:
//   HRESULT_FROM_WIN32(ERROR_BUSY)      another writer held the store too long
//   STG_E_MEDIUMFULL                    the disk (or the oid space) is full
//   E_ACCESSDENIED                      the file is read-only
//   HRESULT_FROM_WIN32(ERROR_NOT_FOUND) no object has that oid
//   E_INVALIDARG                        a field out of range
//   E_FAIL                              anything else
// Every committed change of a record appends to the change log in the same
// transaction, so readers see exactly the changes that were committed.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>
#include "pim/connection.h"
#include "pim/task_fields.h"
#include "winbase.h"
#include "windbase.h"

namespace pim {

inline constexpr const char16_t* kTasksDatabase = u"Tasks Database";

// The store file of this device: TIVVEL_STORE, else
// $XDG_DATA_HOME/tivvel/pim.sqlite ($HOME/.local/share when unset).
std::string DefaultStorePath();

// A task as stored; completed is the day it was completed (NO_DATE if not).
struct TaskRecord {
  LONG oid = 0;
  TaskFields fields;
  DATE completed = NO_DATE;
};

// What a task carries for the programs it is exchanged with: its identity
// beyond this store and the times of its life.
struct TaskInterchange {
  std::string uid;          // RFC 4122 UUID when made here; an imported task keeps its own
  int64_t created = 0;      // seconds since 1970, UTC
  int64_t modified = 0;     // the last change of a field the store keeps
  int64_t sequence = 0;     // how many such changes since creation
  // What another program wrote into the task: its VTODO's lines (unfolded,
  // each ended by CRLF) besides the stamps. Edits of the fields leave it.
  std::string kept;
};

struct FullTask {
  TaskRecord record;
  TaskInterchange interchange;
};

// A deleted task in the trash, and when it was deleted (seconds since 1970, UTC).
struct TrashedTask {
  FullTask task;
  int64_t deleted = 0;
  // A conflict copy (a version that lost to another in a sync): the
  // account whose sync made it and the UID of the task it lost to; both ""
  // for a deleted task.
  std::string conflictAccount;
  std::string conflictOf;
};

// How long the trash keeps a deleted task.
inline constexpr int64_t kTrashSeconds = 30 * 24 * 60 * 60;

// Which fields an update writes; the others keep what is stored, so that two
// writers changing different fields of one task both keep their change.
inline constexpr unsigned kSubject = 1u << 0;
inline constexpr unsigned kImportance = 1u << 1;
inline constexpr unsigned kComplete = 1u << 2;
inline constexpr unsigned kStart = 1u << 3;
inline constexpr unsigned kDue = 1u << 4;
inline constexpr unsigned kRecurrence = 1u << 5;
inline constexpr unsigned kCategories = 1u << 6;
inline constexpr unsigned kNote = 1u << 7;
inline constexpr unsigned kAllFields = 0xFFu;

struct DatabaseInfo {
  LONG oid = 0;
  std::u16string name;
  int records = 0;
};

struct ObjectInfo {
  WORD type = OBJTYPE_INVALID;   // OBJTYPE_DATABASE or OBJTYPE_RECORD
  std::u16string name;           // a database's name
  LONG parent = 0;               // a record's database
  int records = 0;               // a database's records
};

struct Change {
  int64_t sequence = 0;
  UINT message = 0;   // DB_CEOID_CREATED, DB_CEOID_CHANGED or DB_CEOID_RECORD_DELETED
  LONG record = 0;
  LONG database = 0;
};

class Store {
 public:
  // Opens the store at path, creating it (folder 0700, file 0600) when it is
  // missing. A file that is not a store, is damaged or unreadable, has another
  // schema or a newer version is refused (null, *error and *message set) and
  // left exactly as it was: it is checked read-only, WAL included, before
  // anything writes. A store that another program keeps locked is waited for
  // one busy timeout (TIVVEL_BUSY_TIMEOUT_MS) in all, then refused as busy:
  // HRESULT_FROM_WIN32(ERROR_BUSY). Every later lock is waited for that long.
  static std::shared_ptr<Store> Open(const std::string& path, HRESULT* error, std::string* message);
  // The same, with reading begun before the judgement ends: the file's
  // soundness (every page read, most of an open's cost on a large store) is
  // judged on a thread of its own while meanwhile reads through the store on
  // this one. The store is given out only once found sound, so nothing
  // writes to it before; a store refused is refused as Open refuses it, and
  // what meanwhile read from it is to be thrown away.
  static std::shared_ptr<Store> Open(const std::string& path, HRESULT* error, std::string* message,
                                     const std::function<void(Store&)>& meanwhile);
  // A second connection to this one's store, for another thread (the
  // watcher's): the file was judged when this one opened it, so it is only
  // found to be a store of this version still. Refused as Open refuses.
  std::shared_ptr<Store> OpenBeside(HRESULT* error, std::string* message) const;

  const std::string& path() const { return path_; }
  LONG TasksDatabase() const { return tasksDatabase_; }

  // Calls visit for every task, in oid order, from one query. The views point
  // into SQLite's row and are valid only during the call.
  struct TaskView {
    LONG oid;
    std::u16string_view subject, categories, note;
    LONG importance;
    bool complete;
    DATE start, due, completed;
    LONG recurrence;
    std::string_view rule;
  };
  HRESULT ForEachTask(const std::function<void(const TaskView&)>& visit);
  // The lowest and highest oid of a task; S_FALSE when there is none.
  HRESULT TaskOidRange(int64_t* lowest, int64_t* highest);
  // The tasks with oids from lowest to highest (as TaskOidRange gave them)
  // read in up to `parts` ranges of oids (of at least leastPerPart oids
  // each), each through a connection of its own on a thread of its own, all
  // at once: visit is called from those threads at the same time, each
  // part's tasks in oid order. The parts may see different committed states
  // when another connection commits meanwhile (what the change log since
  // then names is what may differ). The first failure of any part, once
  // every part has ended; S_FALSE, with nothing visited, when the range
  // holds too few oids for two parts.
  HRESULT ForEachTaskInRanges(int64_t lowest, int64_t highest, size_t parts, size_t leastPerPart,
                             const std::function<void(size_t part, const TaskView&)>& visit);
  HRESULT GetTask(LONG oid, TaskRecord* task, TaskInterchange* interchange = nullptr);
  // Every task with what it carries for other programs, in oid order.
  HRESULT AllTasksInFull(std::vector<FullTask>* tasks);
  // The same tasks in the same order, each visited as it is read, so that
  // no more than one is held at a time.
  HRESULT ForEachTaskInFull(const std::function<void(const FullTask&)>& visit);

  // Stores a new task with a new UID and gives its oid (and, when asked, the
  // day it is recorded as completed: today for a complete task, else NO_DATE).
  HRESULT CreateTask(const TaskFields& fields, LONG* oid, DATE* completed = nullptr);
  // Writes the masked fields of an existing task. Completing a recurring task
  // keeps that occurrence as a new completed task (its oid in *completedCopy,
  // 0 when none was made) and moves the task to its next occurrence,
  // incomplete. *stored receives the task as it is now stored. A change of
  // any field counts in the task's sequence and last-modified time.
  HRESULT UpdateTask(LONG oid, unsigned mask, const TaskFields& fields, TaskRecord* stored, LONG* completedCopy);
  // Moves the task to the trash and leaves a tombstone of its UID; tasks
  // deleted longer ago than kTrashSeconds leave the trash for good, and so
  // do their tombstones once no sync account has to push them (sync_state.h).
  HRESULT DeleteTask(LONG oid);
  // The tasks in the trash (conflict copies among them), the latest deleted first.
  HRESULT ListTrash(std::vector<TrashedTask>* tasks);
  // Brings a task back from the trash with its oid and UID, its tombstone
  // gone. HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS) when a task of that UID
  // was made again meanwhile.
  HRESULT RestoreTask(LONG oid);
  HRESULT EmptyTrash(int* removed);

  // Stores a task that another program made, as it says the task is now: a
  // live task of the same UID gets these fields and kept lines (its oid
  // stays), else a new one is made with that UID (a new UID when interchange
  // has none). Times and sequence are the given ones, now and 0 where they
  // are missing; a changed task's sequence still grows. A complete task
  // without its day of completion (task.completed) was completed today.
  // *outcome tells which happened.
  enum class Imported { kCreated, kUpdated, kUnchanged };
  HRESULT ImportTask(const TaskRecord& task, const TaskInterchange& interchange, LONG* oid, Imported* outcome);

  HRESULT ListDatabases(std::vector<DatabaseInfo>* databases);
  // Adds a record holding data to the named database, creating the database
  // when it does not exist.
  HRESULT WriteRecord(std::u16string_view database, std::u16string_view data, LONG* oid);
  HRESULT GetObjectInfo(LONG oid, ObjectInfo* info);

  // Runs body inside one write transaction: the writes it makes commit
  // together when it returns S_OK, and none of them otherwise.
  HRESULT InTransaction(const std::function<HRESULT()>& body);

  // The change log: the last sequence number, and the changes after one.
  HRESULT LastChange(int64_t* sequence);
  HRESULT ChangesSince(int64_t sequence, std::vector<Change>* changes);
  // PRAGMA data_version: differs between two calls when another connection
  // committed in between.
  HRESULT DataVersion(int64_t* version);
  // Whether some connection (of any process, this one's included) holds the
  // store's write lock this moment, found by trying to take it and letting go
  // at once. A commit becomes visible before its writer lets go of the lock,
  // so with *writing false, every commit whose writing has begun is visible.
  HRESULT WriterActive(bool* writing);
  // From now on this connection waits for no lock: a call that would wait
  // fails busy at once (for a watcher, which looks again on its own schedule).
  void NeverWaitForLocks();

  // Differs between two calls when anything may have been committed in
  // between: by another connection (PRAGMA data_version) or by this one (any
  // write transaction it began, whatever its outcome).
  struct Stamp {
    int64_t dataVersion = 0;
    uint64_t writes = 0;
    bool operator==(const Stamp&) const = default;
  };
  HRESULT ChangeStamp(Stamp* stamp);

  // Once enabled, remembers the change log entries this connection commits,
  // so that a watcher can leave them out: a window that made a change has
  // already rebuilt for it. IsOwnChange forgets the entry it reports.
  void TrackOwnChanges();
  bool IsOwnChange(int64_t sequence);

  // Whether fields are what the store keeps: importance and recurrence in
  // range, whole days of the years 100 to 9999, a rule libical reads whose
  // frequency is the recurrence.
  static bool ValidFields(const TaskFields& fields);

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  ~Store();

  // Made only by Open and OpenBeside.
  class Key {
    friend class Store;
    Key() = default;
  };
  Store(Key, std::string path, Connection db);

 private:
  friend class SyncState;   // sync's state lives in the same transactions as the tasks
  // again: the file was opened by this process before (OpenBeside).
  static std::shared_ptr<Store> Opened(const std::string& path, bool again, HRESULT* error, std::string* message,
                                       const std::function<void(Store&)>* meanwhile);
  HRESULT Prepare();
  HRESULT Write(const std::function<HRESULT()>& body);
  HRESULT NewObject(WORD type, LONG parent, LONG* oid);
  HRESULT Log(UINT message, LONG record, LONG database);
  HRESULT InsertTask(const TaskFields& fields, DATE completed, const TaskInterchange& interchange, LONG* oid);
  // Inside a write: the trash forgets what it keeps no longer (a SQLite code).
  int ExpireTrash(int64_t now);
  // Puts copy into the trash as a conflict copy of the task of UID of that
  // lost for account, with an oid and a UID of its own.
  HRESULT TrashCopy(const FullTask& copy, const std::string& account, const std::string& of, LONG* oid);

  std::string path_;
  Connection db_;
  std::recursive_mutex lock_;
  int transactionDepth_ = 0;
  uint64_t writes_ = 0;   // write transactions begun, for ChangeStamp
  LONG tasksDatabase_ = 0;
  bool trackOwnChanges_ = false;
  std::vector<int64_t> pendingOwnChanges_;   // logged by the open transaction
  std::unordered_set<int64_t> ownChanges_;    // committed, not yet seen by the watcher
  struct Statements;
  std::unique_ptr<Statements> sql_;
};

// Maps a SQLite result code to the HRESULT the store reports.
HRESULT HresultFromSqlite(int code);

// Today's local date (the device clock) as a whole-day DATE.
DATE Today();

// A date value made a whole day: NO_DATE stays, other values lose their time
// of day. False for values that name no day of the years 100 to 9999.
bool WholeDay(DATE value, DATE* day);

}  // namespace pim
