/*
 * Keeps per-account sync bookkeeping in the store's own database: the account row, the last known
 * state of each item, pushes that have begun, and a settled mark that spares a needless search for
 * local changes. The prepared statements share the store's connection, so they run under the
 * store's lock or inside its Write. LocalChanges compares tasks with the saved item states to find
 * what to push; Apply changes a task, its item state and its conflict copies in one write.
 * SaveItem and ForgetItem both end the uid's push and clear the settled mark, so that the next
 * search walks the tasks again.
 */
#include "pim/sync_state.h"
#include <initializer_list>
#include <string_view>
#include "pim/sqlite.h"

namespace pim {

namespace {

// Shared by the selects and the insert, so its order is tied to both ReadItem and the parameters
// SaveItem binds from 2 on. The changed query spells the columns out instead, because uid alone
// would be ambiguous in its join.
#define ITEM_COLUMNS "uid, href, etag, base, base_sequence"

// Reads ITEM_COLUMNS from column `first` on.
SyncItemState ReadItem(const Statement& s, int first) {
  // The plain item selects pass first = 0; the changed query passes 1, as its column 0 holds the
  // task's oid. Strings are copied because a row's text does not outlive the next step.
  return SyncItemState{std::string(s.Text8(first)), std::string(s.Text8(first + 1)), std::string(s.Text8(first + 2)),
                       std::string(s.Text8(first + 3)), s.Int(first + 4)};
}

// Both account selects must keep this column order; settled_change is left out on purpose and read
// by SettledChange alone.
SyncAccountState ReadAccount(const Statement& s) {
  return SyncAccountState{std::string(s.Text8(0)), std::string(s.Text8(1)), std::string(s.Text8(2)), s.Int(3),
                          std::string(s.Text8(4))};
}

// Inside a write: the push of uid, if any, is over.
HRESULT EndPush(Statement& end, const std::string& account, const std::string& uid) {
  // A delete that matches no row also finishes with SQLITE_DONE, so a uid without a push is no
  // error.
  Use use(end);
  use.s.Bind(1, std::string_view(account));
  use.s.Bind(2, std::string_view(uid));
  return HresultFromSqlite(use.s.Step());
}

// Steps statement, its parameters the keys, for its one row and hands it to
// read: ERROR_NOT_FOUND when there is none.
template <typename Read>
HRESULT ReadRowOf(Statement& statement, std::initializer_list<std::string_view> keys, Read read) {
  // Keys bind to ?1, ?2 and so on in list order. When no row comes, read is not called, so the
  // caller's output keeps its old value.
  Use use(statement);
  int parameter = 0;
  for (std::string_view key : keys) use.s.Bind(++parameter, key);
  int rc = use.s.Step();
  if (rc == SQLITE_DONE) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  if (rc != SQLITE_ROW) return HresultFromSqlite(rc);
  read(use.s);
  return S_OK;
}

// Inside a write: whether the account has state.
HRESULT AccountExists(Statement& get, const std::string& account) {
  return ReadRowOf(get, {account}, [](Statement&) {});
}

}  // namespace

// The initializer in the constructor fills these by position, so a field added or moved here must
// be added or moved there too, and named in the loop that checks them.
struct SyncState::Statements {
  Statement getAccount, listAccounts, saveAccount, forgetAccount, forgetAccountItems, buryAccount;
  Statement getItem, listItems, saveItem, forgetItem, pruneTombstone;
  Statement beginPush, getPush, endPush, forgetAccountPushes;
  Statement created, changed, deleted, liveTask;
  Statement settledChange, settle, unsettle;
};

// Preparing statements uses the store's connection, hence the lock for the whole constructor.
SyncState::SyncState(std::shared_ptr<Store> store) : store_(std::move(store)) {
  std::lock_guard guard(store_->lock_);
  sqlite3* db = store_->db_.get();
  // Listed in the exact order of the fields of Statements: all have the same type, so a swapped
  // pair would compile and run the wrong SQL.
  sql_ = std::make_unique<Statements>(Statements{
      Statement(db, "SELECT name, collection, token, last_sync, last_result FROM sync_accounts WHERE name = ?1"),
      Statement(db, "SELECT name, collection, token, last_sync, last_result FROM sync_accounts ORDER BY name"),
      Statement(db, "INSERT INTO sync_accounts(name, collection, token, last_sync, last_result)"
                    " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(name) DO UPDATE SET"
                    " collection = excluded.collection, token = excluded.token, last_sync = excluded.last_sync,"
                    " last_result = excluded.last_result"),
      Statement(db, "DELETE FROM sync_accounts WHERE name = ?1"),
      Statement(db, "DELETE FROM sync_items WHERE account = ?1"),
      // The tombstones only this account still had to push.
      Statement(db, "DELETE FROM tombstones WHERE uid IN (SELECT uid FROM sync_items WHERE account = ?1)"
                    " AND uid NOT IN (SELECT uid FROM sync_items WHERE account != ?1)"),
      Statement(db, "SELECT " ITEM_COLUMNS " FROM sync_items WHERE account = ?1 AND uid = ?2"),
      Statement(db, "SELECT " ITEM_COLUMNS " FROM sync_items WHERE account = ?1 ORDER BY uid"),
      Statement(db, "INSERT OR REPLACE INTO sync_items(account, " ITEM_COLUMNS ") VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
      Statement(db, "DELETE FROM sync_items WHERE account = ?1 AND uid = ?2"),
      Statement(db, "DELETE FROM tombstones WHERE uid = ?1 AND NOT EXISTS (SELECT 1 FROM sync_items WHERE uid = ?1)"),
      Statement(db, "INSERT OR REPLACE INTO sync_pushes VALUES (?1, ?2, ?3, ?4)"),
      Statement(db, "SELECT uid, text, sequence FROM sync_pushes WHERE account = ?1 AND uid = ?2"),
      Statement(db, "DELETE FROM sync_pushes WHERE account = ?1 AND uid = ?2"),
      Statement(db, "DELETE FROM sync_pushes WHERE account = ?1"),
      Statement(db, "SELECT oid FROM tasks t WHERE NOT EXISTS"
                    " (SELECT 1 FROM sync_items s WHERE s.account = ?1 AND s.uid = t.uid) ORDER BY oid"),
      Statement(db, "SELECT t.oid, s.uid, s.href, s.etag, s.base, s.base_sequence FROM tasks t JOIN sync_items s"
                    " ON s.account = ?1 AND s.uid = t.uid WHERE t.sequence != s.base_sequence ORDER BY t.oid"),
      Statement(db, "SELECT " ITEM_COLUMNS " FROM sync_items s WHERE account = ?1 AND NOT EXISTS"
                    " (SELECT 1 FROM tasks t WHERE t.uid = s.uid) ORDER BY uid"),
      Statement(db, "SELECT oid, sequence FROM tasks WHERE uid = ?1"),
      Statement(db, "SELECT settled_change FROM sync_accounts WHERE name = ?1"),
      Statement(db, "UPDATE sync_accounts SET settled_change = ?2 WHERE name = ?1"),
      Statement(db, "UPDATE sync_accounts SET settled_change = 0 WHERE name = ?1 AND settled_change != 0"),
  });
  Statements& q = *sql_;
  // A single statement that fails to prepare, for instance because a table is missing, leaves ok_
  // false, and the public calls that need the statements then return E_FAIL.
  for (const Statement* s : {&q.getAccount, &q.listAccounts, &q.saveAccount, &q.forgetAccount, &q.forgetAccountItems,
                             &q.buryAccount, &q.getItem, &q.listItems, &q.saveItem, &q.forgetItem, &q.pruneTombstone,
                             &q.beginPush, &q.getPush, &q.endPush, &q.forgetAccountPushes,
                             &q.created, &q.changed, &q.deleted, &q.liveTask, &q.settledChange, &q.settle,
                             &q.unsettle})
    ok_ = ok_ && s->ok();
}

SyncState::~SyncState() {
  // Finalizing touches the connection too, so the statements go under the lock and while store_
  // still keeps the store alive; left to member destruction they would go without the lock.
  std::lock_guard guard(store_->lock_);
  sql_.reset();
}

// Runs body in one read transaction, so that its several queries see the same snapshot.
HRESULT SyncState::Read(const std::function<HRESULT()>& body) {
  std::lock_guard guard(store_->lock_);
  // SQLite does not nest BEGIN; inside an open transaction the body already has its snapshot.
  if (store_->transactionDepth_ > 0) return body();
  sqlite3* db = store_->db_.get();
  if (int rc = Execute(db, "BEGIN"); rc != SQLITE_OK) return HresultFromSqlite(rc);
  HRESULT hr = body();
  // COMMIT runs even when body failed, since the transaction must end either way. If it fails,
  // ROLLBACK keeps it from staying open on the shared connection, and an error from body takes
  // precedence over the commit's.
  if (int rc = Execute(db, "COMMIT"); rc != SQLITE_OK) {
    Execute(db, "ROLLBACK");
    if (SUCCEEDED(hr)) hr = HresultFromSqlite(rc);
  }
  return hr;
}

HRESULT SyncState::GetAccount(const std::string& name, SyncAccountState* account) {
  std::lock_guard guard(store_->lock_);
  if (!ok_) return E_FAIL;
  return ReadRowOf(sql_->getAccount, {name}, [&](Statement& row) { *account = ReadAccount(row); });
}

HRESULT SyncState::ListAccounts(std::vector<SyncAccountState>* accounts) {
  std::lock_guard guard(store_->lock_);
  if (!ok_) return E_FAIL;
  Use list(sql_->listAccounts);
  accounts->clear();
  int rc;
  while ((rc = list.s.Step()) == SQLITE_ROW) accounts->push_back(ReadAccount(list.s));
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// An upsert rather than a replace: settled_change is not among the updated columns, so saving a
// new token or result for an existing account keeps its settled mark.
HRESULT SyncState::SaveAccount(const SyncAccountState& account) {
  if (account.name.empty()) return E_INVALIDARG;
  if (!ok_) return E_FAIL;
  return store_->Write([&] {
    Use save(sql_->saveAccount);
    save.s.Bind(1, std::string_view(account.name));
    save.s.Bind(2, std::string_view(account.collection));
    save.s.Bind(3, std::string_view(account.token));
    save.s.Bind(4, account.lastSync);
    save.s.Bind(5, std::string_view(account.lastResult));
    return HresultFromSqlite(save.s.Step());
  });
}

HRESULT SyncState::ForgetAccount(const std::string& name) {
  if (!ok_) return E_FAIL;
  return store_->Write([&] {
    // buryAccount must come first, as it finds the tombstones through the account's sync_items
    // rows, which the next step deletes. With uid A in accounts X and Y and uid B in X alone,
    // forgetting X drops B's tombstone and keeps A's. An unknown name deletes nothing and
    // succeeds.
    for (Statement* step :
         {&sql_->buryAccount, &sql_->forgetAccountItems, &sql_->forgetAccountPushes, &sql_->forgetAccount}) {
      Use use(*step);
      use.s.Bind(1, std::string_view(name));
      if (int rc = use.s.Step(); rc != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    return S_OK;
  });
}

HRESULT SyncState::GetItem(const std::string& account, const std::string& uid, SyncItemState* item) {
  std::lock_guard guard(store_->lock_);
  if (!ok_) return E_FAIL;
  return ReadRowOf(sql_->getItem, {account, uid}, [&](Statement& row) { *item = ReadItem(row, 0); });
}

HRESULT SyncState::ListItems(const std::string& account, std::vector<SyncItemState>* items) {
  std::lock_guard guard(store_->lock_);
  if (!ok_) return E_FAIL;
  Use list(sql_->listItems);
  list.s.Bind(1, std::string_view(account));
  items->clear();
  int rc;
  while ((rc = list.s.Step()) == SQLITE_ROW) items->push_back(ReadItem(list.s, 0));
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

// Works in two stages: a cheap read that compares the settled mark with the change log's last
// entry, then, unless they match, a full walk that sets the mark when it finds nothing.
HRESULT SyncState::LocalChanges(const std::string& account, std::vector<LocalChange>* changes) {
  if (!ok_) return E_FAIL;
  changes->clear();
  // The account had nothing to push at the change log's last entry, and its
  // items' states have not been written since: nothing to find.
  bool settled = false;
  HRESULT hr = Read([&] {
    int64_t last = 0, seen = 0;
    HRESULT step = store_->LastChange(&last);
    if (FAILED(step)) return step;
    step = SettledChange(account, &seen);
    // With mark 42 and last entry 42 the walk is skipped; a later entry 43 makes them differ. Zero
    // means not settled, so an empty change log does not count as settled either.
    settled = SUCCEEDED(step) && seen > 0 && seen == last;
    // An account without a row is not an error here: it has no mark, so the walk goes ahead.
    return step == HRESULT_FROM_WIN32(ERROR_NOT_FOUND) ? S_OK : step;
  });
  if (FAILED(hr) || settled) return hr;
  // Walked and, when nothing is found, settled in one write transaction, so
  // that no change comes between the two; a store this process may only
  // read is walked alone.
  hr = store_->Write([&] {
    HRESULT step = FindLocalChanges(account, changes);
    // Changes found leave the mark as it was; only an empty result may move it to the last entry.
    if (FAILED(step) || !changes->empty()) return step;
    int64_t last = 0;
    if (FAILED(step = store_->LastChange(&last))) return step;
    Use settle(sql_->settle);
    settle.s.Bind(1, std::string_view(account));
    settle.s.Bind(2, last);
    return HresultFromSqlite(settle.s.Step());
  });
  if (hr == E_ACCESSDENIED) hr = Read([&] { return FindLocalChanges(account, changes); });
  // A failed walk may have filled part of the list; the caller gets all changes or none.
  if (FAILED(hr)) changes->clear();
  return hr;
}

// Takes no lock itself: LocalChanges calls it within Read.
HRESULT SyncState::SettledChange(const std::string& account, int64_t* change) {
  return ReadRowOf(sql_->settledChange, {account}, [&](Statement& row) { *change = row.Int(0); });
}

// Called inside a write. The mark is compared with the change log only, so a changed item state
// has to reset it explicitly or LocalChanges could skip the walk. The statement leaves a mark that
// is already 0 alone.
HRESULT SyncState::Unsettle(const std::string& account) {
  Use unsettle(sql_->unsettle);
  unsettle.s.Bind(1, std::string_view(account));
  return HresultFromSqlite(unsettle.s.Step());
}

// Yields created tasks by oid, then changed ones by oid, then deleted ones by uid. Must run within
// Read or Write, so that the three queries and the task reads agree.
HRESULT SyncState::FindLocalChanges(const std::string& account, std::vector<LocalChange>* changes) {
  // Needed besides the clear in LocalChanges, because this may run a second time, in the read-only
  // fallback.
  changes->clear();
  std::vector<std::pair<LONG, LocalChange>> found;
  int rc;
  {
    Use created(sql_->created);
    created.s.Bind(1, std::string_view(account));
    while ((rc = created.s.Step()) == SQLITE_ROW)
      found.push_back({static_cast<LONG>(created.s.Int(0)), LocalChange{LocalChange::Kind::kCreated, {}, {}}});
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
  }
  {
    // A task counts as changed when its sequence differs from the one saved with its item: base 7
    // against sequence 9 is listed, 7 against 7 is not.
    Use changed(sql_->changed);
    changed.s.Bind(1, std::string_view(account));
    while ((rc = changed.s.Step()) == SQLITE_ROW)
      found.push_back({static_cast<LONG>(changed.s.Int(0)),
                       LocalChange{LocalChange::Kind::kChanged, {}, ReadItem(changed.s, 1)}});
    if (rc != SQLITE_DONE) return HresultFromSqlite(rc);
  }
  // Tasks are loaded only after both queries have run to their end. One task that cannot be read
  // fails the whole search rather than being left out.
  for (auto& [oid, change] : found) {
    HRESULT hr = store_->GetTask(oid, &change.task.record, &change.task.interchange);
    if (FAILED(hr)) return hr;
    changes->push_back(std::move(change));
  }
  // These have an item state but no task any more, so only the saved state can be handed back and
  // the task part stays empty.
  Use deleted(sql_->deleted);
  deleted.s.Bind(1, std::string_view(account));
  while ((rc = deleted.s.Step()) == SQLITE_ROW)
    changes->push_back(LocalChange{LocalChange::Kind::kDeleted, {}, ReadItem(deleted.s, 0)});
  return rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
}

HRESULT SyncState::SaveItem(const std::string& account, const SyncItemState& item) {
  if (item.uid.empty() || item.href.empty()) return E_INVALIDARG;
  if (!ok_) return E_FAIL;
  return store_->Write([&] {
    // Without this check an item could be saved for an account that was never saved or has been
    // forgotten; the caller gets ERROR_NOT_FOUND instead.
    HRESULT hr = AccountExists(sql_->getAccount, account);
    if (FAILED(hr)) return hr;
    Use save(sql_->saveItem);
    save.s.Bind(1, std::string_view(account));
    save.s.Bind(2, std::string_view(item.uid));
    save.s.Bind(3, std::string_view(item.href));
    save.s.Bind(4, std::string_view(item.etag));
    save.s.Bind(5, std::string_view(item.base));
    save.s.Bind(6, item.baseSequence);
    if (int rc = save.s.Step(); rc != SQLITE_DONE) return HresultFromSqlite(rc);
    // Saving the state and ending the push share one write, so a crash cannot leave the new state
    // beside a push that still looks open.
    if (HRESULT ended = EndPush(sql_->endPush, account, item.uid); FAILED(ended)) return ended;
    return Unsettle(account);
  });
}

HRESULT SyncState::ForgetItem(const std::string& account, const std::string& uid) {
  if (!ok_) return E_FAIL;
  return store_->Write([&] {
    {
      Use forget(sql_->forgetItem);
      forget.s.Bind(1, std::string_view(account));
      forget.s.Bind(2, std::string_view(uid));
      if (int rc = forget.s.Step(); rc != SQLITE_DONE) return HresultFromSqlite(rc);
    }
    if (HRESULT hr = EndPush(sql_->endPush, account, uid); FAILED(hr)) return hr;
    if (HRESULT hr = Unsettle(account); FAILED(hr)) return hr;
    // Has to follow the item's deletion, as the tombstone goes only when no sync_items row of any
    // account names the uid. If another account still has the item, its tombstone stays for that
    // account to push.
    Use prune(sql_->pruneTombstone);
    prune.s.Bind(1, std::string_view(uid));
    return HresultFromSqlite(prune.s.Step());
  });
}

// Records the text and sequence of a push before its outcome is known. The record lasts until
// SaveItem or ForgetItem ends it, or ForgetAccount removes it with the account.
HRESULT SyncState::BeginPush(const std::string& account, const SyncPush& push) {
  if (push.uid.empty()) return E_INVALIDARG;
  if (!ok_) return E_FAIL;
  return store_->Write([&] {
    HRESULT hr = AccountExists(sql_->getAccount, account);
    if (FAILED(hr)) return hr;
    Use begin(sql_->beginPush);
    begin.s.Bind(1, std::string_view(account));
    begin.s.Bind(2, std::string_view(push.uid));
    begin.s.Bind(3, std::string_view(push.text));
    begin.s.Bind(4, push.sequence);
    return HresultFromSqlite(begin.s.Step());
  });
}

HRESULT SyncState::GetPush(const std::string& account, const std::string& uid, SyncPush* push) {
  std::lock_guard guard(store_->lock_);
  if (!ok_) return E_FAIL;
  return ReadRowOf(sql_->getPush, {account, uid}, [&](Statement& row) {
    *push = SyncPush{std::string(row.Text8(0)), std::string(row.Text8(1)), row.Int(2)};
  });
}

// Makes the local task match what the caller decided, provided it has not changed since the caller
// looked. The steps run in one Write, and *applied is filled only on success.
HRESULT SyncState::Apply(const std::string& account, const SyncApply& apply, SyncApplied* applied) {
  // The uid in apply names the item throughout: a state must carry the same uid and an href, while
  // a task may leave its uid empty and gets this one below.
  if (apply.uid.empty() || (apply.state && (apply.state->uid != apply.uid || apply.state->href.empty())) ||
      (apply.task && !apply.task->interchange.uid.empty() && apply.task->interchange.uid != apply.uid))
    return E_INVALIDARG;
  if (!ok_) return E_FAIL;
  SyncApplied result;
  // The live task of the UID: its oid and sequence, 0 and kNoLocalTask when none.
  auto live = [&](LONG* oid, int64_t* sequence) {
    Use find(sql_->liveTask);
    find.s.Bind(1, std::string_view(apply.uid));
    int rc = find.s.Step();
    *oid = rc == SQLITE_ROW ? static_cast<LONG>(find.s.Int(0)) : 0;
    *sequence = rc == SQLITE_ROW ? find.s.Int(1) : kNoLocalTask;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? S_OK : HresultFromSqlite(rc);
  };
  HRESULT hr = store_->Write([&] {
    HRESULT step = AccountExists(sql_->getAccount, account);
    if (FAILED(step)) return step;
    LONG oid;
    int64_t sequence;
    if (FAILED(step = live(&oid, &sequence))) return step;
    // If the caller decided on sequence 12 and the task is now at 13, or is gone, nothing has been
    // written yet and the caller must decide again. kNoLocalTask as the expected value demands
    // that no task exists.
    if (sequence != apply.expectedSequence) return kChangedMeanwhile;
    if (apply.task) {
      TaskInterchange interchange = apply.task->interchange;
      interchange.uid = apply.uid;
      step = store_->ImportTask(apply.task->record, interchange, &result.oid, &result.outcome);
    } else if (oid) {
      step = store_->DeleteTask(oid);
      result.deleted = SUCCEEDED(step);
    }
    if (FAILED(step)) return step;
    // Read again because the import or deletion may have changed both the oid and the sequence,
    // and the item state must record the sequence as it is now.
    if (FAILED(step = live(&oid, &result.sequence))) return step;
    if (apply.state) {
      SyncItemState state = *apply.state;
      sequence = result.sequence;
      // The caller's baseSequence is overwritten. When both sides agree and the task ends at
      // sequence 14, 14 is saved and LocalChanges does not list it as changed; otherwise
      // kNotAgreed is saved.
      state.baseSequence = apply.agreed && oid ? sequence : kNotAgreed;
      step = SaveItem(account, state);
    } else {
      // Runs after the deletion above, so that its pruning covers a tombstone present by then.
      step = ForgetItem(account, apply.uid);
    }
    for (const FullTask& copy : apply.conflictCopies) {
      // Checked at the top so that a failed SaveItem or ForgetItem also stops the first copy; a
      // failure of the last copy reaches the return below.
      if (FAILED(step)) break;
      LONG copyOid = 0;
      step = store_->TrashCopy(copy, account, apply.uid, &copyOid);
      result.conflictOids.push_back(copyOid);
    }
    return step;
  });
  if (SUCCEEDED(hr) && applied) *applied = std::move(result);
  return hr;
}

}  // namespace pim
