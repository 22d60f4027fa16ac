/*
 * Keeps tasks, deleted tasks, plain records and a log of changes in one SQLite file, through one
 * connection and statements prepared once. Opened gets the connection, has Prepare compile the
 * statements, and can let a caller read while the file is still being judged. The public changes
 * run their steps inside Write, where the outermost call owns the transaction, so helpers such as
 * InsertTask and Log count on it to undo them on failure. ForEachTaskInRanges instead reads on
 * connections of its own.
 */
#include "pim/store.h"
#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>
#include "pim/recurrence.h"
#include "pim/store_open.h"
#include "pim/uid.h"
#include "pim/vtodo.h"
#include "winbase.h"

namespace pim {

namespace {

constexpr int64_t kChangesKept = 100000;   // a reader further behind than this has long gone
constexpr double kFirstDay = -657434;      // 1 January 100
constexpr double kLastDay = 2958465;       // 31 December 9999

bool ValidRecurrence(LONG type) {
  return type == olRecursNone || type == olRecursDaily || type == olRecursWeekly || type == olRecursMonthly ||
         type == olRecursYearly;
}

void BindDay(Statement& s, int index, DATE day) {
  // NO_DATE is stored as NULL. A real day goes in as an integer, which loses nothing because
  // fractions were refused before.
  if (day == NO_DATE) s.BindNull(index);
  else s.Bind(index, static_cast<int64_t>(day));
}

// The insert and the update of a task take the same parameters: the fields,
// then what the task carries for other programs.
void BindTask(Statement& s, LONG oid, const TaskFields& f, DATE completed, const TaskInterchange& interchange) {
  // The numbers follow TASK_COLUMNS, but from 1, where ReadTask counts from 0: recurrence is bound
  // as 10 and read as 9. A new column has to be added to the macro, here, in ReadTask and in the
  // SQL that numbers its parameters.
  s.Bind(1, int64_t{oid});
  s.Bind(2, std::u16string_view(f.subject));
  s.Bind(3, std::u16string_view(f.categories));
  s.Bind(4, std::u16string_view(f.note));
  s.Bind(5, int64_t{f.importance});
  BindDay(s, 6, f.start);
  BindDay(s, 7, f.due);
  s.Bind(8, int64_t{f.complete});
  BindDay(s, 9, completed);
  s.Bind(10, int64_t{f.recurrence});
  s.Bind(11, std::string_view(interchange.uid));
  s.Bind(12, interchange.created);
  s.Bind(13, interchange.modified);
  s.Bind(14, interchange.sequence);
  s.Bind(15, std::string_view(interchange.kept));
  s.Bind(16, std::string_view(f.rule));
}

DATE ColumnDay(const Statement& s, int column) {
  return s.IsNull(column) ? NO_DATE : static_cast<DATE>(s.Int(column));
}

// The columns of a whole task, in the order ReadTask reads them.
#define TASK_COLUMNS \
  "oid, subject, categories, note, importance, start_day, due_day, complete, completed_day, recurrence," \
  " uid, created, modified, sequence, kept, rule"

// The columns a TaskView reads, in RowView's order.
#define VIEW_COLUMNS \
  "oid, subject, categories, note, importance, start_day, due_day, complete, completed_day, recurrence, rule"

// The texts are views into SQLite's current row: they hold until the statement is stepped or
// reset, so whoever receives the view copies what it keeps.
Store::TaskView RowView(const Statement& s) {
  return Store::TaskView{static_cast<LONG>(s.Int(0)), s.Text16(1), s.Text16(2), s.Text16(3),
                         static_cast<LONG>(s.Int(4)), s.Int(7) != 0, ColumnDay(s, 5), ColumnDay(s, 6),
                         ColumnDay(s, 8), static_cast<LONG>(s.Int(9)), s.Text8(10)};
}

// Reads by position in TASK_COLUMNS, so rule comes from column 15 although it belongs to the
// fields. Columns after that, such as those of the trash, are left to the caller. A null
// interchange skips the task's identity.
void ReadTask(const Statement& s, TaskRecord* task, TaskInterchange* interchange) {
  task->oid = static_cast<LONG>(s.Int(0));
  task->fields.subject = s.Text16(1);
  task->fields.categories = s.Text16(2);
  task->fields.note = s.Text16(3);
  task->fields.importance = static_cast<LONG>(s.Int(4));
  task->fields.start = ColumnDay(s, 5);
  task->fields.due = ColumnDay(s, 6);
  task->fields.complete = s.Int(7) != 0;
  task->completed = ColumnDay(s, 8);
  task->fields.recurrence = static_cast<LONG>(s.Int(9));
  task->fields.rule = s.Text8(15);
  if (!interchange) return;
  interchange->uid = s.Text8(10);
  interchange->created = s.Int(11);
  interchange->modified = s.Int(12);
  interchange->sequence = s.Int(13);
  interchange->kept = s.Text8(14);
}

// A new task's identity: made here, now.
HRESULT NewInterchange(TaskInterchange* interchange) {
  interchange->uid = NewUid();
  if (interchange->uid.empty()) return E_FAIL;
  interchange->created = interchange->modified = NowUtc();
  interchange->sequence = 0;
  return S_OK;
}

}  // namespace

// Prepare fills this by position, and all members have one type, so the compiler would not notice
// two swapped entries: a statement added or moved here must be added or moved at the same place in
// Prepare's list.
struct Store::Statements {
  Statement begin, commit, rollback;
  Statement allTasks, oneTask, allFull, findUid, insertTask, updateTask, deleteTask;
  Statement toTrash, fromTrash, listTrash, inTrash, leaveTrash, expire, emptyTrash, bury, unbury, restoreObject;
  Statement expireTombstones, trashCopy;
  Statement newObject, deleteObject, objectInfo, countChildren;
  Statement log, prune, lastChange, changesSince, dataVersion;
  Statement listDatabases, findDatabase, insertDatabase, insertRecord;
};

HRESULT HresultFromSqlite(int code) {
  // The low byte is the primary code, so extended codes fall in with their family:
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return S_OK;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return HRESULT_FROM_WIN32(ERROR_BUSY);
    case SQLITE_FULL:
      return STG_E_MEDIUMFULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return E_ACCESSDENIED;
    case SQLITE_NOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

DATE Today() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
  DATE today = 0;
  SystemTimeToVariantTime(&now, &today);
  return today;
}

bool WholeDay(DATE value, DATE* day) {
  if (value == NO_DATE) {
    *day = NO_DATE;
    return true;
  }
  // NaN has to be caught here: comparisons with it are false, so it would pass both range tests
  // below.
  if (!std::isfinite(value)) return false;
  // Truncation toward zero is right for negative dates too, because a DATE's fraction counts hours
  // forward from its day: -1.25 is 06:00 on day -1 and becomes -1, as 45000.75 becomes 45000.
  double whole = std::trunc(value);
  if (whole < kFirstDay || whole > kLastDay) return false;
  *day = whole;
  return true;
}

// Dates must already be whole: each is compared with its own truncation, so 45000.5 is refused and
// not rounded. A rule has to agree with the recurrence type beside it: FREQ=WEEKLY passes only
// with olRecursWeekly, FREQ=HOURLY only with olRecursDaily. An empty rule fits every valid type.
bool Store::ValidFields(const TaskFields& f) {
  DATE day;
  LONG ruleRecurrence;
  return f.importance >= olImportanceLow && f.importance <= olImportanceHigh && ValidRecurrence(f.recurrence) &&
         WholeDay(f.start, &day) && day == f.start && WholeDay(f.due, &day) && day == f.due &&
         (f.rule.empty() || (RuleRecurrence(f.rule, &ruleRecurrence) && ruleRecurrence == f.recurrence));
}

Store::Store(Key, std::string path, Connection db) : path_(std::move(path)), db_(std::move(db)) {}
Store::~Store() = default;

std::shared_ptr<Store> Store::Open(const std::string& path, HRESULT* error, std::string* message) {
  return Opened(path, false, error, message, nullptr);
}

std::shared_ptr<Store> Store::Open(const std::string& path, HRESULT* error, std::string* message,
                                   const std::function<void(Store&)>& meanwhile) {
  return Opened(path, false, error, message, &meanwhile);
}

std::shared_ptr<Store> Store::OpenBeside(HRESULT* error, std::string* message) const {
  return Opened(path_, true, error, message, nullptr);
}

// The one way in for the public opens: again reopens the file, meanwhile opens it for reading with
// the soundness check possibly still to do, and otherwise it is opened plainly. On a null return
// the reason is in error and message, where given, and the half-built store is gone with its
// connection.
std::shared_ptr<Store> Store::Opened(const std::string& path, bool again, HRESULT* error, std::string* message,
                                     const std::function<void(Store&)>* meanwhile) {
  Deadline deadline = OpenDeadline();
  bool soundnessLeft = false;
  auto opened = again       ? ReopenStoreFile(path, &deadline)
                : meanwhile ? OpenStoreFileForReading(path, &deadline, &soundnessLeft)
                            : OpenStoreFile(path, &deadline);
  auto refuse = [&](const Failure& failure) -> std::shared_ptr<Store> {
    if (error) *error = failure.error;
    if (message) *message = failure.message;
    return nullptr;
  };
  if (auto* failure = std::get_if<Failure>(&opened)) return refuse(*failure);
  auto store = std::make_shared<Store>(Key(), path, std::move(std::get<Connection>(opened)));
  // Prepare's reads have made the -wal and -shm (when they were not there),
  // so the judgement reads the live store as this connection does.
  HRESULT hr = store->Prepare();
  sqlite3* db = store->db_.get();
  std::optional<Failure> unsound;
  // Only the open that got a meanwhile can set soundnessLeft, so meanwhile is not null here. The
  // judgement works on copies of path and deadline while this thread reads. If it then finds the
  // file unsound, null is returned although meanwhile has run, and what it gathered must be thrown
  // away.
  if (soundnessLeft) {
    std::future<std::optional<Failure>> verdict;
    try {
      verdict = std::async(std::launch::async, [path, deadline] { return JudgeStoreFile(path, &deadline); });
    } catch (const std::system_error&) {
      // No thread to be had: judged here, after the reading.
    }
    if (SUCCEEDED(hr)) (*meanwhile)(*store);
    // An invalid future means that no thread started; otherwise get waits, so the verdict is in
    // before the store is handed out.
    unsound = verdict.valid() ? verdict.get() : JudgeStoreFile(path, &deadline);
  } else if (SUCCEEDED(hr) && meanwhile) {
    (*meanwhile)(*store);
  }
  // A store found unsound says so, whatever else failed on the way.
  if (unsound) return refuse(*unsound);
  if (FAILED(hr)) {
    int rc = sqlite3_errcode(db) & 0xFF;
    return refuse(rc == SQLITE_BUSY || rc == SQLITE_LOCKED
                      ? Busy(path)
                      : Failure{hr, "cannot use the store " + path + ": " + sqlite3_errmsg(db)});
  }
  WaitBusyTimeout(db);
  return store;
}

// Compiles the statements for the life of the store, which also fails early when a table or column
// they name is missing, then looks up the tasks database, whose oid becomes the parent of new
// tasks. Without that database the store cannot be used.
HRESULT Store::Prepare() {
  sqlite3* db = db_.get();
  sql_ = std::make_unique<Statements>(Statements{
      Statement(db, "BEGIN IMMEDIATE"),
      Statement(db, "COMMIT"),
      Statement(db, "ROLLBACK"),
      Statement(db, "SELECT " VIEW_COLUMNS " FROM tasks ORDER BY oid"),
      Statement(db, "SELECT " TASK_COLUMNS " FROM tasks WHERE oid = ?1"),
      Statement(db, "SELECT " TASK_COLUMNS " FROM tasks ORDER BY oid"),
      Statement(db, "SELECT oid FROM tasks WHERE uid = ?1"),
      Statement(db, "INSERT INTO tasks(" TASK_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)"),
      Statement(db, "UPDATE tasks SET subject = ?2, categories = ?3, note = ?4, importance = ?5, start_day = ?6,"
                    " due_day = ?7, complete = ?8, completed_day = ?9, recurrence = ?10, uid = ?11, created = ?12,"
                    " modified = ?13, sequence = ?14, kept = ?15, rule = ?16 WHERE oid = ?1"),
      Statement(db, "DELETE FROM tasks WHERE oid = ?1"),
      Statement(db, "INSERT INTO trash(" TASK_COLUMNS ", deleted) SELECT " TASK_COLUMNS ", ?2 FROM tasks WHERE oid = ?1"),
      Statement(db, "INSERT INTO tasks(" TASK_COLUMNS ") SELECT " TASK_COLUMNS " FROM trash WHERE oid = ?1"),
      Statement(db, "SELECT " TASK_COLUMNS ", deleted, conflict_account, conflict_of FROM trash WHERE deleted >= ?1"
                    " ORDER BY deleted DESC, oid DESC"),
      Statement(db, "SELECT uid FROM trash WHERE oid = ?1 AND deleted >= ?2"),
      Statement(db, "DELETE FROM trash WHERE oid = ?1"),
      Statement(db, "DELETE FROM trash WHERE deleted < ?1"),
      Statement(db, "DELETE FROM trash"),
      Statement(db, "INSERT OR REPLACE INTO tombstones VALUES (?1, ?2)"),
      Statement(db, "DELETE FROM tombstones WHERE uid = ?1"),
      Statement(db, "INSERT INTO objects(oid, type, parent) VALUES (?1, ?2, ?3)"),
      // A tombstone that no sync account has to push goes with the trash.
      Statement(db, "DELETE FROM tombstones WHERE deleted < ?1 AND uid NOT IN (SELECT uid FROM sync_items)"),
      Statement(db, "INSERT INTO trash(" TASK_COLUMNS ", deleted, conflict_account, conflict_of)"
                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)"),
      Statement(db, "INSERT INTO objects(type, parent) VALUES (?1, ?2)"),
      Statement(db, "DELETE FROM objects WHERE oid = ?1"),
      Statement(db, "SELECT o.type, o.parent, d.name FROM objects o LEFT JOIN databases d ON d.oid = o.oid"
                    " WHERE o.oid = ?1"),
      Statement(db, "SELECT count(*) FROM objects WHERE parent = ?1"),
      Statement(db, "INSERT INTO changes(message, record, database) VALUES (?1, ?2, ?3)"),
      Statement(db, "DELETE FROM changes WHERE seq <= ?1"),
      Statement(db, "SELECT coalesce(max(seq), 0) FROM changes"),
      Statement(db, "SELECT seq, message, record, database FROM changes WHERE seq > ?1 ORDER BY seq"),
      Statement(db, "PRAGMA data_version"),
      Statement(db, "SELECT d.oid, d.name, (SELECT count(*) FROM objects o WHERE o.parent = d.oid)"
                    " FROM databases d ORDER BY d.oid"),
      Statement(db, "SELECT oid FROM databases WHERE name = ?1"),
      Statement(db, "INSERT INTO databases VALUES (?1, ?2)"),
      Statement(db, "INSERT INTO records VALUES (?1, ?2)"),
  });
  // Statement's constructor reports nothing, so a statement left out of this list would show its
  // failed preparation only when first stepped.
  const Statement* all[] = {&sql_->begin, &sql_->commit, &sql_->rollback, &sql_->allTasks, &sql_->oneTask,
                            &sql_->allFull, &sql_->findUid, &sql_->insertTask, &sql_->updateTask, &sql_->deleteTask,
                            &sql_->toTrash, &sql_->fromTrash, &sql_->listTrash, &sql_->inTrash, &sql_->leaveTrash,
                            &sql_->expire, &sql_->emptyTrash, &sql_->bury, &sql_->unbury, &sql_->restoreObject,
                            &sql_->expireTombstones, &sql_->trashCopy,
                            &sql_->newObject,
                            &sql_->deleteObject, &sql_->objectInfo, &sql_->countChildren, &sql_->log,
                            &sql_->prune, &sql_->lastChange, &sql_->changesSince, &sql_->dataVersion,
                            &sql_->listDatabases, &sql_->findDatabase, &sql_->insertDatabase, &sql_->insertRecord};
  for (const Statement* s : all)
    if (!s->ok()) return E_FAIL;
  sql_->findDatabase.Bind(1, std::u16string_view(kTasksDatabase));
  int rc = sql_->findDatabase.Step();
  if (rc == SQLITE_ROW) tasksDatabase_ = static_cast<LONG>(sql_->findDatabase.Int(0));
  sql_->findDatabase.Reset();
  return tasksDatabase_ ? S_OK : E_FAIL;
}

// Runs body in a transaction, or in the one already open. BEGIN IMMEDIATE takes the write lock
// before body reads, so no other connection can change what body has checked before it writes. An
// inner failure undoes nothing by itself: the outer body has to return it for the rollback to
// happen. Body calls methods that lock again, GetTask for one, so the mutex must be one its owner
// can take twice.
HRESULT Store::Write(const std::function<HRESULT()>& body) {
  std::lock_guard guard(lock_);
  if (transactionDepth_ > 0) return body();
  int rc;
  {
    Use begin(sql_->begin);
    rc = begin.s.Step();
  }
  if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
  // Counted before the outcome is known: a write that is rolled back may cost a reader of
  // ChangeStamp a needless look, but no change goes unseen.
  ++writes_;
  ++transactionDepth_;
  HRESULT hr = body();
  --transactionDepth_;
  if (SUCCEEDED(hr)) {
    Use commit(sql_->commit);
    rc = commit.s.Step();
    if (rc == SQLITE_DONE) {
      // Numbers become own changes only once committed. A rolled-back number is free again and may
      // go to another connection's entry, which IsOwnChange must not claim.
      ownChanges_.insert(pendingOwnChanges_.begin(), pendingOwnChanges_.end());
      pendingOwnChanges_.clear();
      return hr;
    }
    hr = HresultFromSqlite(rc);
  }
  pendingOwnChanges_.clear();
  // After some errors, a full disk for one, SQLite may have rolled back by itself; autocommit is
  // then on again and a ROLLBACK would fail. A commit refused as busy leaves the transaction open,
  // and it ends here.
  if (!sqlite3_get_autocommit(db_.get())) {
    Use rollback(sql_->rollback);
    rollback.s.Step();
  }
  return hr;
}

HRESULT Store::InTransaction(const std::function<HRESULT()>& body) { return Write(body); }

void Store::TrackOwnChanges() {
  std::lock_guard guard(lock_);
  trackOwnChanges_ = true;
}

// True once per change: asking removes the number, which keeps the set small. Numbers are recorded
// only after TrackOwnChanges.
bool Store::IsOwnChange(int64_t sequence) {
  std::lock_guard guard(lock_);
  return ownChanges_.erase(sequence) > 0;
}

HRESULT Store::NewObject(WORD type, LONG parent, LONG* oid) {
  Use insert(sql_->newObject);
  insert.s.Bind(1, int64_t{type});
  if (parent) insert.s.Bind(2, int64_t{parent});
  else insert.s.BindNull(2);
  int rc = insert.s.Step();
  if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
  int64_t id = sqlite3_last_insert_rowid(db_.get());
  // The oid space is 32-bit and -1 is taken; past it the store is full.
  if (id <= 0 || id >= std::numeric_limits<LONG>::max()) return STG_E_MEDIUMFULL;
  *oid = static_cast<LONG>(id);
  return S_OK;
}

HRESULT Store::Log(UINT message, LONG record, LONG database) {
  int rc;
  {
    Use log(sql_->log);
    log.s.Bind(1, int64_t{message});
    log.s.Bind(2, int64_t{record});
    log.s.Bind(3, int64_t{database});
    rc = log.s.Step();
  }
  if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
  int64_t sequence = sqlite3_last_insert_rowid(db_.get());
  if (trackOwnChanges_) pendingOwnChanges_.push_back(sequence);
  Use prune(sql_->prune);
  // Logging entry 100001 deletes entry 1, so the newest 100000 numbers stay.
  prune.s.Bind(1, sequence - kChangesKept);
  return HresultFromSqlite(prune.s.Step());
}

// A new record holding a task, its creation logged.
HRESULT Store::InsertTask(const TaskFields& f, DATE completed, const TaskInterchange& interchange, LONG* oid) {
  // The object row comes first because its AUTOINCREMENT oid becomes the task's, one that no
  // earlier object had, not even a deleted one.
  HRESULT hr = NewObject(OBJTYPE_RECORD, tasksDatabase_, oid);
  if (FAILED(hr)) return hr;
  {
    Use insert(sql_->insertTask);
    BindTask(insert.s, *oid, f, completed, interchange);
    hr = HresultFromSqlite(insert.s.Step());
  }
  return SUCCEEDED(hr) ? Log(DB_CEOID_CREATED, *oid, tasksDatabase_) : hr;
}

// The mutex is held and the shared statement is mid-way while visit runs: a visitor that called
// ForEachTask on this store again would disturb this loop.
HRESULT Store::ForEachTask(const std::function<void(const TaskView&)>& visit) {
  std::lock_guard guard(lock_);
  Use all(sql_->allTasks);
  Statement& s = all.s;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) visit(RowView(s));
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// Splits the oid range, both ends included, among threads with a connection each. visit runs on
// several threads at once, but for one part on one thread and in oid order. S_FALSE means the
// range was too small for two parts and nothing was visited; after a failure some rows may have
// been. Each part sees the store as of its own read.
HRESULT Store::ForEachTaskInRanges(int64_t lowest, int64_t highest, size_t parts, size_t leastPerPart,
                                  const std::function<void(size_t part, const TaskView&)>& visit) {
  uint64_t span = static_cast<uint64_t>(highest - lowest) + 1;
  // The width of the range decides, not the number of tasks: oids 1 to 10000 with 4 parts and at
  // least 3000 each give 10000 / 3000 = 3 parts. The step, rounded up, is 3334, and the parts are
  // 1-3334, 3335-6668 and 6669-10000.
  parts = static_cast<size_t>(std::min<uint64_t>(span / std::max<size_t>(leastPerPart, 1), parts));
  if (parts < 2) return S_FALSE;
  int64_t step = static_cast<int64_t>((span + parts - 1) / parts);
  std::vector<HRESULT> results(parts, S_OK);
  auto read = [&](size_t part) {
    Deadline deadline = OpenDeadline();
    auto opened = ReopenStoreFile(path_, &deadline);
    if (auto* failure = std::get_if<Failure>(&opened)) {
      results[part] = failure->error;
      return;
    }
    Connection db = std::move(std::get<Connection>(opened));
    WaitBusyTimeout(db.get());
    // Each part reads its pages once, in order: a page cache would only hold
    // memory the peak then counts once per part.
    Execute(db.get(), "PRAGMA cache_size = -64");
    Statement s(db.get(), "SELECT " VIEW_COLUMNS " FROM tasks WHERE oid BETWEEN ?1 AND ?2 ORDER BY oid");
    if (!s.ok()) {
      results[part] = E_FAIL;
      return;
    }
    int64_t first = lowest + static_cast<int64_t>(part) * step;
    s.Bind(1, first);
    s.Bind(2, std::min(highest, first + step - 1));
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) visit(part, RowView(s));
    results[part] = rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < parts; ++part) {
    try {
      threads.emplace_back(read, part);
    } catch (const std::system_error&) {
      // This part is not read by anyone else, so the whole call will fail, but the threads already
      // running must still be joined first.
      results[part] = E_OUTOFMEMORY;
    }
  }
  read(0);
  for (std::thread& t : threads) t.join();
  for (HRESULT hr : results)
    if (FAILED(hr)) return hr;
  return S_OK;
}

HRESULT Store::TaskOidRange(int64_t* lowest, int64_t* highest) {
  std::lock_guard guard(lock_);
  // Two subqueries, because SQLite finds a lone min or max at one end of the key, while both in a
  // single SELECT would scan the table.
  Statement bounds(db_.get(), "SELECT (SELECT min(oid) FROM tasks), (SELECT max(oid) FROM tasks)");
  int rc = bounds.ok() ? bounds.Step() : sqlite3_errcode(db_.get());
  if (rc != SQLITE_ROW) return HresultFromSqlite(rc) == S_OK ? E_FAIL : HresultFromSqlite(rc);
  if (bounds.IsNull(0)) return S_FALSE;   // no tasks
  *lowest = bounds.Int(0);
  *highest = bounds.Int(1);
  return S_OK;
}

HRESULT Store::GetTask(LONG oid, TaskRecord* task, TaskInterchange* interchange) {
  std::lock_guard guard(lock_);
  Use one(sql_->oneTask);
  one.s.Bind(1, int64_t{oid});
  int rc = one.s.Step();
  if (rc == SQLITE_DONE) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
  ReadTask(one.s, task, interchange);
  return S_OK;
}

HRESULT Store::AllTasksInFull(std::vector<FullTask>* tasks) {
  tasks->clear();
  return ForEachTaskInFull([&](const FullTask& task) { tasks->push_back(task); });
}

HRESULT Store::ForEachTaskInFull(const std::function<void(const FullTask&)>& visit) {
  std::lock_guard guard(lock_);
  Use all(sql_->allFull);
  FullTask task;
  int rc;
  while ((rc = all.s.Step()) == SQLITE_ROW) {
    task = FullTask{};
    ReadTask(all.s, &task.record, &task.interchange);
    visit(task);
  }
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

HRESULT Store::CreateTask(const TaskFields& fields, LONG* oid, DATE* completed) {
  if (!ValidFields(fields)) return E_INVALIDARG;
  LONG created = 0;
  DATE day = fields.complete ? Today() : NO_DATE;
  HRESULT hr = Write([&] {
    TaskInterchange interchange;
    HRESULT result = NewInterchange(&interchange);
    return SUCCEEDED(result) ? InsertTask(fields, day, interchange, &created) : result;
  });
  if (SUCCEEDED(hr)) {
    *oid = created;
    if (completed) *completed = day;
  }
  return hr;
}

// Lays the fields named in mask over the stored task. Completing a recurring task splits it: a
// weekly one with start 44998 and due 45000 leaves a complete, non-recurring copy with those
// dates, and itself keeps its oid and UID, incomplete, with start 45005 and due 45007.
// *completedCopy is the copy's oid, or 0 without a split.
HRESULT Store::UpdateTask(LONG oid, unsigned mask, const TaskFields& fields, TaskRecord* stored, LONG* completedCopy) {
  TaskRecord result;
  LONG copy = 0;
  HRESULT hr = Write([&] {
    TaskRecord current;
    TaskInterchange interchange;
    HRESULT step = GetTask(oid, &current, &interchange);
    if (FAILED(step)) return step;
    TaskFields merged = current.fields;
    if (mask & kSubject) merged.subject = fields.subject;
    if (mask & kImportance) merged.importance = fields.importance;
    if (mask & kComplete) merged.complete = fields.complete;
    if (mask & kStart) merged.start = fields.start;
    if (mask & kDue) merged.due = fields.due;
    if (mask & kRecurrence) {
      merged.recurrence = fields.recurrence;
      merged.rule = fields.rule;
    }
    if (mask & kCategories) merged.categories = fields.categories;
    if (mask & kNote) merged.note = fields.note;
    if (!ValidFields(merged)) return E_INVALIDARG;
    // A task that stays complete keeps its day; only going from incomplete to complete stamps
    // today.
    DATE completed = merged.complete ? (current.fields.complete ? current.completed : Today()) : NO_DATE;
    // Advanced on a copy, so that when no occurrence is left merged still has the dates and rule
    // the task completes with.
    TaskFields next = merged;
    if (merged.complete && !current.fields.complete && merged.recurrence != olRecursNone &&
        AdvanceToNextOccurrence(next.recurrence, &next.rule, &next.start, &next.due)) {
      // This occurrence is done: keep it as a task of its own, and the
      // recurring task waits for the next one. A rule with no occurrence
      // left leaves the task complete for good.
      TaskFields done = merged;
      done.recurrence = olRecursNone;
      done.rule.clear();
      TaskInterchange doneInterchange;
      step = NewInterchange(&doneInterchange);
      if (SUCCEEDED(step)) step = InsertTask(done, completed, doneInterchange, &copy);
      if (FAILED(step)) return step;
      merged = std::move(next);
      merged.complete = false;
      completed = NO_DATE;
      if (!ValidFields(merged)) return E_INVALIDARG;   // the next occurrence is past the year 9999
    }
    // The sequence counts real changes. A recurring task with neither dates nor rule ends up as it
    // was when completed, so it keeps its number although a done copy was made. The row is written
    // and the change logged either way.
    if (merged != current.fields || completed != current.completed) {
      interchange.modified = NowUtc();
      ++interchange.sequence;
    }
    {
      Use update(sql_->updateTask);
      BindTask(update.s, oid, merged, completed, interchange);
      step = HresultFromSqlite(update.s.Step());
    }
    if (SUCCEEDED(step)) step = Log(DB_CEOID_CHANGED, oid, tasksDatabase_);
    result = TaskRecord{oid, merged, completed};
    return step;
  });
  if (SUCCEEDED(hr)) {
    if (stored) *stored = std::move(result);
    if (completedCopy) *completedCopy = copy;
  }
  return hr;
}

// Finds the task by UID: a known one is updated in every field, an unknown or empty one creates a
// task. *oid and *outcome are set before the commit, so they count only when the call succeeds.
HRESULT Store::ImportTask(const TaskRecord& task, const TaskInterchange& given, LONG* oid, Imported* outcome) {
  const TaskFields& fields = task.fields;
  DATE day;
  if (!ValidFields(fields) || !WholeDay(task.completed, &day) || day != task.completed) return E_INVALIDARG;
  DATE completed = !fields.complete ? NO_DATE : task.completed != NO_DATE ? task.completed : Today();
  return Write([&] {
    LONG found = 0;
    if (!given.uid.empty()) {
      Use find(sql_->findUid);
      find.s.Bind(1, std::string_view(given.uid));
      int rc = find.s.Step();
      if (rc == SQLITE_ROW) found = static_cast<LONG>(find.s.Int(0));
      else if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    int64_t now = NowUtc();
    if (!found) {
      TaskInterchange interchange = given;
      if (interchange.uid.empty()) {
        HRESULT hr = NewInterchange(&interchange);
        if (FAILED(hr)) return hr;
      }
      // Either time stands in for the other when one is missing, and now serves when both are.
      if (!interchange.created) interchange.created = interchange.modified ? interchange.modified : now;
      if (!interchange.modified) interchange.modified = interchange.created;
      *outcome = Imported::kCreated;
      {
        Use unbury(sql_->unbury);   // a task of that UID lives again
        unbury.s.Bind(1, std::string_view(interchange.uid));
        if (int rc = unbury.s.Step(); rc != SQLITE_DONE) return HresultFromSqlite(rc);
      }
      return InsertTask(fields, completed, interchange, oid);
    }
    *oid = found;
    TaskRecord current;
    TaskInterchange interchange;
    HRESULT hr = GetTask(found, &current, &interchange);
    if (FAILED(hr)) return hr;
    // An import that gives no completion day keeps the stored one; today's date would make the
    // same import look like a change on a later day.
    if (fields.complete && task.completed == NO_DATE && current.fields.complete) completed = current.completed;
    // Times and sequence are not compared: an import that differs only in those leaves the row and
    // the log alone.
    if (fields == current.fields && completed == current.completed && given.kept == interchange.kept) {
      *outcome = Imported::kUnchanged;
      return S_OK;
    }
    if (given.created) interchange.created = given.created;
    interchange.modified = given.modified ? given.modified : now;
    // The number rises with each update: with 4 stored, a given 0 yields 5 and a given 9 yields 9.
    interchange.sequence = std::max(given.sequence, interchange.sequence + 1);
    interchange.kept = given.kept;
    {
      Use update(sql_->updateTask);
      BindTask(update.s, found, fields, completed, interchange);
      hr = HresultFromSqlite(update.s.Step());
    }
    *outcome = Imported::kUpdated;
    return SUCCEEDED(hr) ? Log(DB_CEOID_CHANGED, found, tasksDatabase_) : hr;
  });
}

// Moves the task to the trash under its oid and leaves a tombstone of its UID. The copy has to
// precede the deletes, since toTrash selects from the row that deleteTask removes. After a failure
// rc skips the steps that remain.
HRESULT Store::DeleteTask(LONG oid) {
  return Write([&] {
    TaskRecord task;
    TaskInterchange interchange;
    HRESULT hr = GetTask(oid, &task, &interchange);
    if (FAILED(hr)) return hr;
    int64_t now = NowUtc();
    int rc = ExpireTrash(now);
    if (rc == SQLITE_DONE) {
      Use move(sql_->toTrash);
      move.s.Bind(1, int64_t{oid});
      move.s.Bind(2, now);
      rc = move.s.Step();
    }
    if (rc == SQLITE_DONE) {
      Use bury(sql_->bury);
      bury.s.Bind(1, std::string_view(interchange.uid));
      bury.s.Bind(2, now);
      rc = bury.s.Step();
    }
    for (Statement* remove : {&sql_->deleteTask, &sql_->deleteObject}) {
      if (rc != SQLITE_DONE) break;
      Use use(*remove);
      use.s.Bind(1, int64_t{oid});
      rc = use.s.Step();
    }
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    return Log(DB_CEOID_RECORD_DELETED, oid, tasksDatabase_);
  });
}

// Needs the caller's transaction and returns SQLITE_DONE, not SQLITE_OK, on success. ListTrash and
// RestoreTask apply the same cutoff, so an overdue entry is out of reach even before this removes
// it.
int Store::ExpireTrash(int64_t now) {
  int rc = SQLITE_DONE;
  for (Statement* expire : {&sql_->expire, &sql_->expireTombstones}) {
    Use use(*expire);
    use.s.Bind(1, now - kTrashSeconds);
    if ((rc = use.s.Step()) != SQLITE_DONE) break;
  }
  return rc;
}

// Puts a copy straight into the trash; it was never a task here, so nothing is logged. It gets a
// UID of its own, so that restoring it does not collide with the task named by of.
HRESULT Store::TrashCopy(const FullTask& copy, const std::string& account, const std::string& of, LONG* oid) {
  const TaskFields& fields = copy.record.fields;
  DATE day;
  if (!ValidFields(fields) || !WholeDay(copy.record.completed, &day) || day != copy.record.completed) return E_INVALIDARG;
  DATE completed = !fields.complete ? NO_DATE : day != NO_DATE ? day : Today();
  return Write([&] {
    int64_t now = NowUtc();
    // The oid is the copy's own from now on: restored, it is that task's.
    HRESULT hr = NewObject(OBJTYPE_RECORD, tasksDatabase_, oid);
    if (FAILED(hr)) return hr;
    int rc = ExpireTrash(now);
    if (rc == SQLITE_DONE) {
      // The object row served only to draw an unused oid; left in place, it would be counted among
      // the records of the tasks database. RestoreTask inserts it again.
      Use remove(sql_->deleteObject);
      remove.s.Bind(1, int64_t{*oid});
      rc = remove.s.Step();
    }
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    TaskInterchange interchange = copy.interchange;
    interchange.uid = NewUid();
    if (interchange.uid.empty()) return E_FAIL;
    interchange.kept = KeptWithUid(interchange.kept, interchange.uid);
    if (!interchange.created) interchange.created = interchange.modified ? interchange.modified : now;
    if (!interchange.modified) interchange.modified = interchange.created;
    Use insert(sql_->trashCopy);
    BindTask(insert.s, *oid, fields, completed, interchange);
    insert.s.Bind(17, now);
    insert.s.Bind(18, std::string_view(account));
    insert.s.Bind(19, std::string_view(of));
    return HresultFromSqlite(insert.s.Step());
  });
}

HRESULT Store::ListTrash(std::vector<TrashedTask>* tasks) {
  std::lock_guard guard(lock_);
  Use list(sql_->listTrash);
  list.s.Bind(1, NowUtc() - kTrashSeconds);
  tasks->clear();
  int rc;
  while ((rc = list.s.Step()) == SQLITE_ROW) {
    TrashedTask& trashed = tasks->emplace_back();
    ReadTask(list.s, &trashed.task.record, &trashed.task.interchange);
    trashed.deleted = list.s.Int(16);
    trashed.conflictAccount = list.s.Text8(17);
    trashed.conflictOf = list.s.Text8(18);
  }
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// Brings a task back under its old oid and UID. ERROR_NOT_FOUND covers an entry past the cutoff as
// well as a missing one; ERROR_ALREADY_EXISTS means that a live task has the UID by now, for
// example through an import. The log shows the return as a creation.
HRESULT Store::RestoreTask(LONG oid) {
  return Write([&] {
    std::string uid;
    int rc;
    {
      Use find(sql_->inTrash);
      find.s.Bind(1, int64_t{oid});
      find.s.Bind(2, NowUtc() - kTrashSeconds);
      rc = find.s.Step();
      if (rc == SQLITE_DONE) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
      if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
      uid = find.s.Text8(0);
    }
    {
      Use taken(sql_->findUid);
      taken.s.Bind(1, std::string_view(uid));
      rc = taken.s.Step();
      if (rc == SQLITE_ROW) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
      if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    {
      Use object(sql_->restoreObject);
      object.s.Bind(1, int64_t{oid});
      object.s.Bind(2, int64_t{OBJTYPE_RECORD});
      object.s.Bind(3, int64_t{tasksDatabase_});
      rc = object.s.Step();
    }
    for (Statement* step : {&sql_->fromTrash, &sql_->leaveTrash}) {
      if (rc != SQLITE_DONE) break;
      Use use(*step);
      use.s.Bind(1, int64_t{oid});
      rc = use.s.Step();
    }
    if (rc == SQLITE_DONE) {
      Use unbury(sql_->unbury);
      unbury.s.Bind(1, std::string_view(uid));
      rc = unbury.s.Step();
    }
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    return Log(DB_CEOID_CREATED, oid, tasksDatabase_);
  });
}

// Tombstones stay, since sync may still have those deletions to push.
HRESULT Store::EmptyTrash(int* removed) {
  return Write([&] {
    Use empty(sql_->emptyTrash);
    int rc = empty.s.Step();
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    *removed = sqlite3_changes(db_.get());
    return S_OK;
  });
}

HRESULT Store::ListDatabases(std::vector<DatabaseInfo>* databases) {
  std::lock_guard guard(lock_);
  Use list(sql_->listDatabases);
  databases->clear();
  int rc;
  while ((rc = list.s.Step()) == SQLITE_ROW)
    databases->push_back({static_cast<LONG>(list.s.Int(0)), std::u16string(list.s.Text16(1)),
                          static_cast<int>(list.s.Int(2))});
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// Creates the named database on first use, in the same transaction as the record, so a failed
// record leaves no empty database behind.
HRESULT Store::WriteRecord(std::u16string_view database, std::u16string_view data, LONG* oid) {
  if (database.empty() || database.size() >= CEDB_MAXDBASENAMELEN) return E_INVALIDARG;
  LONG record = 0;
  HRESULT hr = Write([&] {
    LONG parent = 0;
    int rc;
    {
      Use find(sql_->findDatabase);
      find.s.Bind(1, database);
      rc = find.s.Step();
      if (rc == SQLITE_ROW) parent = static_cast<LONG>(find.s.Int(0));
      else if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    HRESULT step = S_OK;
    if (!parent) {
      step = NewObject(OBJTYPE_DATABASE, 0, &parent);
      if (FAILED(step)) return step;
      Use insert(sql_->insertDatabase);
      insert.s.Bind(1, int64_t{parent});
      insert.s.Bind(2, database);
      if ((rc = insert.s.Step()) != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    step = NewObject(OBJTYPE_RECORD, parent, &record);
    if (FAILED(step)) return step;
    {
      Use insert(sql_->insertRecord);
      insert.s.Bind(1, int64_t{record});
      insert.s.Bind(2, data);
      if ((rc = insert.s.Step()) != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    return Log(DB_CEOID_CREATED, record, parent);
  });
  if (SUCCEEDED(hr)) *oid = record;
  return hr;
}

HRESULT Store::GetObjectInfo(LONG oid, ObjectInfo* info) {
  std::lock_guard guard(lock_);
  {
    Use find(sql_->objectInfo);
    find.s.Bind(1, int64_t{oid});
    int rc = find.s.Step();
    if (rc == SQLITE_DONE) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
    info->type = static_cast<WORD>(find.s.Int(0));
    // A NULL parent reads as 0. For an object that is not a database the join gives a NULL name,
    // which Text16 returns as empty.
    info->parent = static_cast<LONG>(find.s.Int(1));
    info->name = find.s.Text16(2);
  }
  info->records = 0;
  if (info->type == OBJTYPE_DATABASE) {
    Use count(sql_->countChildren);
    count.s.Bind(1, int64_t{oid});
    int rc = count.s.Step();
    if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
    info->records = static_cast<int>(count.s.Int(0));
  }
  return S_OK;
}

// Gives 0 for an empty log. Sequence numbers start at 1, so ChangesSince(0) returns all entries
// still kept.
HRESULT Store::LastChange(int64_t* sequence) {
  std::lock_guard guard(lock_);
  Use last(sql_->lastChange);
  int rc = last.s.Step();
  if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
  *sequence = last.s.Int(0);
  return S_OK;
}

HRESULT Store::ChangesSince(int64_t sequence, std::vector<Change>* changes) {
  std::lock_guard guard(lock_);
  Use since(sql_->changesSince);
  since.s.Bind(1, sequence);
  changes->clear();
  int rc;
  while ((rc = since.s.Step()) == SQLITE_ROW)
    changes->push_back({since.s.Int(0), static_cast<UINT>(since.s.Int(1)), static_cast<LONG>(since.s.Int(2)),
                        static_cast<LONG>(since.s.Int(3))});
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// Both halves are needed: SQLite's data_version moves for commits of other connections but not for
// this one's, which writes_ counts. Equal stamps from one store mean that nothing was committed in
// between.
HRESULT Store::ChangeStamp(Stamp* stamp) {
  std::lock_guard guard(lock_);
  stamp->writes = writes_;
  return DataVersion(&stamp->dataVersion);
}

HRESULT Store::DataVersion(int64_t* version) {
  std::lock_guard guard(lock_);
  Use pragma(sql_->dataVersion);
  int rc = pragma.s.Step();
  if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
  *version = pragma.s.Int(0);
  return S_OK;
}

// Probes by trying to become the writer: BEGIN IMMEDIATE fails as busy while another connection
// holds the write lock, and a success is rolled back at once. With a busy timeout set, the call
// waits that long before it reports a writer. Inside this store's own transaction BEGIN would fail
// for another reason, hence E_UNEXPECTED.
HRESULT Store::WriterActive(bool* writing) {
  std::lock_guard guard(lock_);
  if (transactionDepth_ > 0) return E_UNEXPECTED;
  int rc;
  {
    Use begin(sql_->begin);
    rc = begin.s.Step();
  }
  if (rc == SQLITE_DONE) {
    Use rollback(sql_->rollback);
    rollback.s.Step();
    *writing = false;
    return S_OK;
  }
  if ((rc & 0xFF) != SQLITE_BUSY) return HresultFromSqlite(rc);
  *writing = true;
  return S_OK;
}

// From here on a held lock fails at once as ERROR_BUSY, and WriterActive answers without waiting.
void Store::NeverWaitForLocks() {
  std::lock_guard guard(lock_);
  sqlite3_busy_timeout(db_.get(), 0);
}

}  // namespace pim
