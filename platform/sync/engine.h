// One sync pass of an account: pull what changed on the server, merge it
// three-way into the store, then push what changed here.
//
// Pull: the collection's sync-token first; when it is the last pass's,
// nothing changed there and the pull is done. Else sync-collection from the
// last token when the collection offers tokens, or a listing of ETags; the
// new and changed items are fetched with calendar-multiget. Each item is
// merged against its base and written with its new state in one
// transaction of the store, so a pass cut off anywhere leaves every item
// either before or after its step; the token is saved last, so the next
// pass asks again for what was not yet applied.
// Push: creates with If-None-Match: *, updates with If-Match, deletes with
// If-Match; a 412 fetches the server's copy, merges and tries again, a few
// times at most. What each PUT sends is recorded first (SyncState::BeginPush):
// a pass cut off before the outcome is saved (the answer lost, the process
// killed) leaves the server holding a write the state does not know, and the
// next pass takes that copy as agreed instead of merging the task with its
// own earlier version. An item the server refuses (403, 409, 415, 507...) or that
// is not iCalendar is reported and skipped; everything else syncs.
//
// A pass that would delete every item of one side (the server's collection
// emptied, or every synced task deleted here) is refused unless forceDelete.
// Every pass, done or not, leaves its time and outcome in the account's state.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "pim/sync_state.h"
#include "sync/accounts.h"
#include "sync/http.h"

namespace tivvel::sync {

struct SyncOptions {
  bool forceDelete = false;
  // Items handled of those to handle, now and then during a long pass.
  std::function<void(long done, long total)> progress;
};

struct SyncItemReport {
  std::string item;     // the task's subject, else its UID or href
  std::string what;     // what happened, for the user
};

struct SyncReport {
  std::string account;
  int received = 0;        // tasks written here from the server
  int sent = 0;            // items written to the server
  int deletedHere = 0;     // tasks the server's deletes moved to the trash
  int deletedThere = 0;    // items deleted on the server
  int merged = 0;          // tasks changed on both sides, merged
  int conflicts = 0;       // of those, with a field changed on both sides
  std::vector<SyncItemReport> skipped;   // not synced, and why
  std::vector<SyncItemReport> notes;     // conflicts and restores, told
  // Empty when the pass ran; else why it stopped or was refused, and what to do.
  std::string failure;
  bool Clean() const { return failure.empty() && skipped.empty(); }
};

// "received 1, sent 2, deleted 0 here and 1 there, merged 0, conflicts 0,
// skipped 0": what a pass did, in one line.
std::string Summary(const SyncReport& report);

// One pass of account against state's store, through http (which carries
// the account's credentials). *report says what it did.
void SyncAccount(pim::SyncState& state, HttpClient& http, const Account& account, const SyncOptions& options,
                 SyncReport* report);

}  // namespace tivvel::sync
