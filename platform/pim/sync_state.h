// What the store keeps for sync: per account, the collection it syncs with
// and how far it got; per account and task, the server's href and ETag and
// the copy both sides last agreed on (the base).
//
// A SyncState works on one Store's connection; like the Store, any thread
// may call it. Every call that writes is one transaction of the store (see
// store.h for the HRESULTs), so a sync cut off anywhere leaves either all of
// a step or none of it. Tasks are written through the Store, with their
// change log entries, like any other writer's.
//
// A task changed here since its base is told by its sequence: the state
// records the local task's sequence when it was the base, and any change of
// a field or kept line makes the sequence grow.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "pim/store.h"

namespace pim {

// A write that was based on what the store held no longer is: the task
// changed (or appeared, or went) since the caller read it. Read and merge
// again.
inline constexpr HRESULT kChangedMeanwhile = static_cast<HRESULT>(0x8000000CL);   // E_CHANGED_STATE

struct SyncAccountState {
  std::string name;         // the account's name, as the user gave it
  std::string collection;   // the URL of the collection this state belongs to
  std::string token;        // the collection's sync-token at the last pull, "" when none
  int64_t lastSync = 0;     // the end of the last pass, seconds since 1970 UTC; 0 never
  std::string lastResult;   // what that pass said, one line
};

// The baseSequence of an item whose local task still differs from the base.
inline constexpr int64_t kNotAgreed = -1;

struct SyncItemState {
  std::string uid;
  std::string href;   // where the item is on the server
  std::string etag;   // its ETag when the base was agreed
  std::string base;   // the item's text (one VCALENDAR, WriteItem/ReadItem) both sides agreed on
  // The local task's sequence when it was the base, kNotAgreed when the
  // local task is still to be pushed.
  int64_t baseSequence = kNotAgreed;
};

// A task changed here since an account last agreed on it.
struct LocalChange {
  enum class Kind {
    kCreated,   // a live task the account has no state for: to create there
    kChanged,   // a live task whose sequence is not its base's: to merge and push
    kDeleted,   // state without a live task (deleted here): to delete there
  };
  Kind kind;
  FullTask task;        // kCreated, kChanged: the task as it is now
  SyncItemState state;  // kChanged, kDeleted: what was agreed
};

// A push on its way to the server, recorded before the request goes: should
// the pass end before its outcome is saved (the answer lost, the process
// killed), the next pass knows the server's copy for its own write when it
// holds this text, and agrees on it instead of merging the task with itself.
struct SyncPush {
  std::string uid;
  std::string text;       // what is sent (WriteItem)
  int64_t sequence = 0;   // the sequence of the task the text was made of
};

// The sequence to expect of a task that is not there.
inline constexpr int64_t kNoLocalTask = -1;

// What SyncState::Apply writes in one transaction.
struct SyncApply {
  std::string uid;
  // The sequence of the live task of that UID that the caller merged
  // against, kNoLocalTask when there was none. When the store holds another
  // (or none, or one where none was), nothing is written: kChangedMeanwhile.
  int64_t expectedSequence = kNoLocalTask;
  // What the task becomes here: stored as Store::ImportTask stores it (its
  // UID the given one). nullopt: the live task, if any, goes to the trash as
  // Store::DeleteTask puts it there.
  std::optional<FullTask> task;
  // The item's new state for the account (its uid is uid); nullopt: the
  // account no longer has the item, and its state goes.
  std::optional<SyncItemState> state;
  // True: the task as written is the state's base, nothing to push
  // (baseSequence becomes its sequence). False: it differs (a merge), and is
  // still to push (baseSequence is kNotAgreed).
  bool agreed = true;
  // Versions that lost a conflict, each into the trash as a conflict copy of
  // this task for the account (see SyncState::Apply).
  std::vector<FullTask> conflictCopies;
};

struct SyncApplied {
  LONG oid = 0;   // the task written, 0 when none is live
  int64_t sequence = kNoLocalTask;   // its sequence now (for SaveItem after a push of it)
  Store::Imported outcome = Store::Imported::kUnchanged;
  bool deleted = false;            // a live task went to the trash
  std::vector<LONG> conflictOids;  // the trash oids of the conflict copies
};

class SyncState {
 public:
  explicit SyncState(std::shared_ptr<Store> store);
  ~SyncState();
  SyncState(const SyncState&) = delete;
  SyncState& operator=(const SyncState&) = delete;

  Store& store() { return *store_; }

  // Accounts: HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a name with no state.
  HRESULT GetAccount(const std::string& name, SyncAccountState* account);
  HRESULT ListAccounts(std::vector<SyncAccountState>* accounts);   // by name
  // Creates the account's state or replaces its collection, token, time and result.
  HRESULT SaveAccount(const SyncAccountState& account);
  // Forgets the account and every item's state of it; tombstones that no
  // other account still has to push go too. Its tasks stay.
  HRESULT ForgetAccount(const std::string& name);

  // Items: GetItem fails HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when the
  // account has no state of that UID; ListItems lists none for an account
  // without state.
  HRESULT GetItem(const std::string& account, const std::string& uid, SyncItemState* item);
  HRESULT ListItems(const std::string& account, std::vector<SyncItemState>* items);   // by uid
  // Every change here since the account's bases: created, changed, deleted.
  // Found at once when nothing was written to the store's tasks (by any
  // process: its change log says) nor to the account's items since the
  // last call that found none; else every task is looked at.
  HRESULT LocalChanges(const std::string& account, std::vector<LocalChange>* changes);

  // SaveItem and Apply fail HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for an
  // account without state (SaveAccount first).
  // After a push: the item's state as the server now holds it (base the
  // text pushed, baseSequence the sequence of the task that text was made
  // of, so a change made during the push is still to push).
  HRESULT SaveItem(const std::string& account, const SyncItemState& item);
  // After a delete reached the server, or the item is gone on both sides:
  // its state goes, and its tombstone once no account has it.
  HRESULT ForgetItem(const std::string& account, const std::string& uid);

  // Before a PUT: the push of its uid, in place of any earlier one. SaveItem,
  // ForgetItem and Apply of that uid end it. GetPush fails
  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when none is on its way.
  HRESULT BeginPush(const std::string& account, const SyncPush& push);
  HRESULT GetPush(const std::string& account, const std::string& uid, SyncPush* push);

  // A received or merged item: the task, its state and its conflict copies,
  // all in one transaction, or nothing (kChangedMeanwhile when the task is
  // not the one the caller merged against). A conflict copy gets an oid and
  // a UID of its own (restored, it is a task of its own beside the live
  // one), and the trash says whose copy it is and for which account.
  HRESULT Apply(const std::string& account, const SyncApply& apply, SyncApplied* applied);

 private:
  // Runs body in one read transaction (or in the caller's transaction).
  HRESULT Read(const std::function<HRESULT()>& body);
  // Inside a transaction: every task and item state compared, for LocalChanges.
  HRESULT FindLocalChanges(const std::string& account, std::vector<LocalChange>* changes);
  // Inside a transaction: the change log's entry at which the account last
  // had nothing to push (0: not known); and that knowledge dropped, as every
  // write of an item's state does.
  HRESULT SettledChange(const std::string& account, int64_t* change);
  HRESULT Unsettle(const std::string& account);

  struct Statements;
  std::shared_ptr<Store> store_;
  std::unique_ptr<Statements> sql_;
  bool ok_ = true;   // every statement prepared: the store's schema is the one they are written for
};

}  // namespace pim
