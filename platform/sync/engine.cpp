#include "sync/engine.h"

#include <cctype>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "kernel/utf.h"
#include "pim/vtodo.h"
#include "sync/collection.h"
#include "sync/merge.h"

namespace tivvel::sync {

namespace {

// Tries of one item against a server that keeps changing it under us.
constexpr int kMostTries = 3;

std::string StoreFailure(HRESULT hr) {
  char text[80];
  std::snprintf(text, sizeof text, "the store failed (0x%08X)", static_cast<unsigned>(hr));
  if (hr == HRESULT_FROM_WIN32(ERROR_BUSY)) return "the store is busy: another program kept it locked too long";
  if (hr == STG_E_MEDIUMFULL) return "the store is full (no disk space left)";
  return text;
}

bool HoldsTodo(const std::string& calendarData) {
  for (size_t at = calendarData.find(':'); at != std::string::npos; at = calendarData.find(':', at + 1)) {
    size_t line = calendarData.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    auto upper = [](std::string text) {
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return text;
    };
    if (upper(calendarData.substr(line, at - line)) == "BEGIN" &&
        upper(calendarData.substr(at + 1, 5)) == "VTODO")
      return true;
  }
  return false;
}

class Pass {
 public:
  Pass(pim::SyncState& state, HttpClient& http, const Account& account, const SyncOptions& options, SyncReport* report)
      : state_(state), http_(http), collection_(http, account.collection), account_(account), options_(options),
        report_(*report) {}

  void Run() {
    report_.account = account_.name;
    if (!Prepare()) return;
    Steps();
    // The pass's end and its outcome, for sync status; the token is the one
    // of the last pull that was applied whole.
    saved_.lastSync = std::time(nullptr);
    saved_.lastResult = report_.failure.empty() ? Summary(report_) : "failed: " + report_.failure;
    StoreOk(state_.SaveAccount(saved_));
  }

  void Steps() {
    Forget();
    if (!Pull(false)) return;
    int pushed = report_.sent + report_.deletedThere;
    if (!Push()) return;
    // A server need not report, from a token older than our own writes, an
    // item made and deleted since (Xandikos does not): pull once more, so
    // that the token saved is one from after them.
    if (report_.sent + report_.deletedThere != pushed && !saved_.token.empty()) Pull(true);
  }

 private:
  // The account's state for this collection; a new collection starts afresh.
  bool Prepare() {
    HRESULT hr = state_.GetAccount(account_.name, &saved_);
    if (SUCCEEDED(hr) && saved_.collection != account_.collection) {
      if (!StoreOk(state_.ForgetAccount(account_.name))) return false;
      hr = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) {
      saved_ = pim::SyncAccountState{account_.name, account_.collection, "", 0, ""};
      return StoreOk(state_.SaveAccount(saved_));
    }
    return StoreOk(hr);
  }

  // What this pass knows of the store is read when first needed
  // (EnsureItems, EnsureTasks), so that a pass with nothing to do reads
  // neither the items' states nor the tasks; Forget makes it read again.
  void Forget() {
    tasks_.clear();
    items_.clear();
    uidOfHref_.clear();
    tasksLoaded_ = itemsLoaded_ = false;
  }

  bool EnsureItems() {
    if (itemsLoaded_) return true;
    items_.clear();
    uidOfHref_.clear();
    std::vector<pim::SyncItemState> items;
    HRESULT hr = state_.ListItems(account_.name, &items);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) hr = S_OK;
    if (!StoreOk(hr)) return false;
    for (pim::SyncItemState& item : items) {
      uidOfHref_[item.href] = item.uid;
      items_[item.uid] = std::move(item);
    }
    itemsLoaded_ = true;
    return true;
  }

  bool EnsureTasks() {
    if (tasksLoaded_) return true;
    tasks_.clear();
    std::vector<pim::FullTask> all;
    if (!StoreOk(state_.store().AllTasksInFull(&all))) return false;
    for (pim::FullTask& task : all) tasks_[task.interchange.uid] = std::move(task);
    tasksLoaded_ = true;
    return true;
  }

  bool GuardLocalDeletes(const std::vector<pim::LocalChange>& changes) {
    size_t deleted = 0;
    for (const pim::LocalChange& c : changes) deleted += c.kind == pim::LocalChange::Kind::kDeleted;
    if (options_.forceDelete || items_.empty() || deleted < items_.size()) return true;
    return Fail("every task this account synced (" + std::to_string(items_.size()) +
                ") is gone from this store, so the sync would delete them all on the server; it does not do that "
                "on its own. If that is what you want, run \"tivvel-pim sync " + account_.name +
                " --force-delete\"; if not, bring them back with \"tivvel-pim trash restore\" (see trash list)");
  }

  // Finds what changed on the server since saved_.token and applies it;
  // saved_.token becomes the server's new one (saved at the pass's end).
  // tokenOld: this pass wrote to the server since the token was taken.
  bool Pull(bool tokenOld) {
    // The collection's token first, unless it is known to have moved on: the
    // same as the last pass's says nothing changed there, in a request the
    // server answers faster than the report. The token and not a ctag
    // (getctag), though a ctag costs less still: a ctag made of the items'
    // content comes back to an old value when an item is put back as it was,
    // so one read before a report that saw a change in between would later
    // hide that the server no longer holds what this store took.
    std::string serverToken = saved_.token;
    std::string* token = &serverToken;
    DavOutcome outcome;
    if (serverToken.empty() || !tokenOld) {
      outcome = collection_.SyncToken(token);
      if (!outcome.Ok()) return Fail(outcome.error);
      if (!saved_.token.empty() && serverToken == saved_.token) return true;
    }
    std::vector<RemoteItem> changed;
    std::vector<std::string> removed;
    bool full = true;
    if (!token->empty()) {
      CollectionChanges changes;
      outcome = collection_.SyncCollection(saved_.token, &changes);
      if (!outcome.Ok()) return Fail(outcome.error);
      full = saved_.token.empty() || changes.tokenRefused;
      changed = std::move(changes.changed);
      removed = std::move(changes.removed);
      if (!changes.token.empty()) *token = changes.token;
    } else {
      outcome = collection_.ListItems(&changed);
      if (!outcome.Ok()) return Fail(outcome.error);
    }
    if ((full || !changed.empty() || !removed.empty()) && !EnsureItems()) return false;
    if (full) {
      // Every item is listed: the state's items not among them are gone.
      std::set<std::string> listed;
      for (const RemoteItem& item : changed) listed.insert(item.href);
      removed.clear();
      for (const auto& [href, uid] : uidOfHref_)
        if (!listed.count(href)) removed.push_back(href);
    }
    std::vector<std::string> fetch;
    for (const RemoteItem& item : changed) {
      auto known = uidOfHref_.find(item.href);
      if (known != uidOfHref_.end() && items_[known->second].etag == item.etag) continue;   // as agreed (our own push)
      fetch.push_back(item.href);
    }
    size_t removedKnown = 0;
    for (const std::string& href : removed) removedKnown += uidOfHref_.count(href);
    if (!options_.forceDelete && !items_.empty() && removedKnown == items_.size() && fetch.empty())
      return Fail("the server's task list (" + account_.collection + ") has none of the " +
                  std::to_string(items_.size()) + " tasks this account synced, so the sync would delete them all "
                  "here; it does not do that on its own. If the list was emptied on purpose, run \"tivvel-pim sync " +
                  account_.name + " --force-delete\"; if not, check the account's URL (sync list)");
    total_ = static_cast<long>(fetch.size() + removed.size());
    std::vector<RemoteItem> fetched;
    if (!fetch.empty()) {
      outcome = collection_.Fetch(fetch, &fetched);
      if (!outcome.Ok()) return Fail(outcome.error);
    }
    for (const RemoteItem& item : fetched) {
      if (item.status == 404) removed.push_back(item.href);
      else if (!Received(item)) return false;
      Progress();
    }
    for (const std::string& href : removed) {
      if (!EnsureItems()) return false;   // read again after a merge that met a change
      auto known = uidOfHref_.find(href);
      if (known == uidOfHref_.end()) continue;
      std::string uid = known->second;   // a copy: Removed forgets the entry
      if (!Removed(uid)) return false;
      Progress();
    }
    saved_.token = serverToken;
    return true;
  }

  // An item fetched from the server: merged with the store's task, both
  // written with the item's state in one transaction.
  bool Received(const RemoteItem& item) {
    // A calendar may hold events beside its tasks: they are not ours to sync.
    if (!HoldsTodo(item.calendarData)) return true;
    pim::FullTask remote;
    std::string error;
    if (!pim::ReadItem(item.calendarData, &remote, &error)) {
      report_.skipped.push_back({item.href, "not a task this sync reads: " + error});
      return true;
    }
    return MergeIn(remote, item.href, item.etag, item.calendarData);
  }

  // Merges remote (the server's item at href, of etag and text) into the
  // store. Tries again when the store's task changed meanwhile.
  bool MergeIn(const pim::FullTask& remote, const std::string& href, const std::string& etag, const std::string& text) {
    const std::string& uid = remote.interchange.uid;
    bool own = false;
    if (!OwnPush(remote, href, etag, text, &own)) return false;
    if (own) return true;
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
      if (!EnsureItems() || !EnsureTasks()) return false;
      std::optional<pim::FullTask> base = Base(uid);
      const pim::FullTask* local = Local(uid);
      MergeResult result = Merge(base ? &*base : nullptr, local, &remote, std::time(nullptr));
      pim::SyncApply apply;
      apply.uid = uid;
      apply.expectedSequence = local ? local->interchange.sequence : pim::kNoLocalTask;
      apply.task = result.merged;
      apply.state = pim::SyncItemState{uid, href, etag, text, pim::kNotAgreed};
      apply.agreed = !result.remoteDiffers;
      if (result.conflictCopy) apply.conflictCopies.push_back(*result.conflictCopy);
      // Without a merged task the state stays, so that the push deletes the
      // item on the server too.
      pim::SyncApplied applied;
      HRESULT hr = state_.Apply(account_.name, apply, &applied);
      if (hr == pim::kChangedMeanwhile) {
        Forget();
        continue;
      }
      if (!StoreOk(hr)) return false;
      std::string name = Name(result.merged ? *result.merged : remote);
      if (result.localDiffers) ++report_.received;
      if (result.localDiffers && result.remoteDiffers) ++report_.merged;
      if (!result.conflicts.empty()) {
        ++report_.conflicts;
        std::string fields;
        for (const std::string& f : result.conflicts) fields += (fields.empty() ? "" : ", ") + f;
        report_.notes.push_back({name, "changed on both sides (" + fields + "): the " +
                                           (result.loser == Side::kLocal ? std::string("store's") : "server's") +
                                           " version lost and is in the trash (tivvel-pim trash list)"});
      }
      if (result.restored) report_.notes.push_back({name, "deleted on one side and changed on the other: kept"});
      return RememberTask(uid, applied.oid) && Remember(uid);
    }
    report_.skipped.push_back({Name(remote), "changed here during the sync again and again; it syncs next time"});
    return true;
  }

  // Whether the server's item is this store's own push whose outcome a pass
  // cut off after the PUT did not save (*own); then it is agreed as that
  // pass would have, and what changed here since is still to push.
  bool OwnPush(const pim::FullTask& remote, const std::string& href, const std::string& etag, const std::string& text,
               bool* own) {
    *own = false;
    const std::string& uid = remote.interchange.uid;
    pim::SyncPush push;
    HRESULT hr = state_.GetPush(account_.name, uid, &push);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return true;
    if (!StoreOk(hr)) return false;
    // Compared as this sync writes them, so that a server's own line
    // folding or ordering of what it took does not hide it.
    pim::FullTask sent;
    std::string ignored;
    if (!pim::ReadItem(push.text, &sent, &ignored) || pim::WriteItem(sent) != pim::WriteItem(remote)) return true;
    *own = true;
    return StoreOk(state_.SaveItem(account_.name, pim::SyncItemState{uid, href, etag, text, push.sequence})) &&
           Remember(uid);
  }

  // An item gone from the server: the task goes here too unless it changed
  // here since the base, in which case the change wins and is sent again.
  bool Removed(const std::string& uid) {
    if (!EnsureItems() || !EnsureTasks()) return false;
    auto item = items_.find(uid);
    if (item == items_.end()) return true;
    const pim::FullTask* local = Local(uid);
    if (local && local->interchange.sequence != item->second.baseSequence) {
      report_.notes.push_back({Name(*local), "deleted on the server and changed here: sent again"});
      return StoreOk(state_.ForgetItem(account_.name, uid)) && Remember(uid);
    }
    if (!local) return StoreOk(state_.ForgetItem(account_.name, uid)) && Remember(uid);
    pim::SyncApply apply;
    apply.uid = uid;
    apply.expectedSequence = local->interchange.sequence;
    pim::SyncApplied applied;
    HRESULT hr = state_.Apply(account_.name, apply, &applied);
    if (hr == pim::kChangedMeanwhile) {   // changed just now: it stays, and is sent
      Forget();
      return Removed(uid);
    }
    if (!StoreOk(hr)) return false;
    ++report_.deletedHere;
    return RememberTask(uid, 0) && Remember(uid);
  }

  bool Push() {
    std::vector<pim::LocalChange> changes;
    if (!StoreOk(state_.LocalChanges(account_.name, &changes))) return false;
    if (changes.empty()) return true;
    if (!EnsureItems() || !GuardLocalDeletes(changes)) return false;
    total_ += static_cast<long>(changes.size());
    for (const pim::LocalChange& change : changes) {
      if (!PushOne(change)) return false;
      Progress();
    }
    return true;
  }

  bool PushOne(const pim::LocalChange& change) {
    using Kind = pim::LocalChange::Kind;
    std::string uid = change.kind == Kind::kDeleted ? change.state.uid : change.task.interchange.uid;
    for (int attempt = 0; attempt < kMostTries; ++attempt) {
      if (!EnsureItems() || !EnsureTasks()) return false;
      auto item = items_.find(uid);
      const pim::FullTask* local = Local(uid);
      if (!local && item == items_.end()) return true;   // nothing left to send
      if (local && item != items_.end() && item->second.baseSequence == local->interchange.sequence)
        return true;   // the server's copy, merged in, is the task
      if (!local) {
        DavOutcome outcome = collection_.Delete(item->second.href, item->second.etag);
        if (outcome.Ok() || outcome.status == 404) {
          ++report_.deletedThere;
          return StoreOk(state_.ForgetItem(account_.name, uid)) && Remember(uid);
        }
        if (outcome.status == 412) {
          if (!Refetch(item->second.href)) return false;
          continue;
        }
        return Refused(outcome, uid);
      }
      std::string text = pim::WriteItem(*local);
      std::string href = item != items_.end() ? item->second.href : collection_.NewHref(uid);
      std::string etag = item != items_.end() ? item->second.etag : "";
      if (!StoreOk(state_.BeginPush(account_.name, pim::SyncPush{uid, text, local->interchange.sequence}))) return false;
      PutOutcome put = collection_.Put(href, text, etag);
      if (put.Ok()) {
        pim::SyncItemState state{uid, put.href, put.etag, text, local->interchange.sequence};
        if (state.etag.empty()) {   // the server changed what it took: its copy is the base
          std::vector<RemoteItem> fetched;
          DavOutcome outcome = collection_.Fetch({put.href}, &fetched);
          if (!outcome.Ok()) return Fail(outcome.error);
          if (fetched.empty() || fetched[0].status != 200) return Fail("the server lost " + put.href + " just after taking it");
          state.etag = fetched[0].etag;
          state.base = fetched[0].calendarData;
        }
        ++report_.sent;
        return StoreOk(state_.SaveItem(account_.name, state)) && Remember(uid);
      }
      if (put.status == 412) {
        // Changed (or made) on the server since: merge its copy, then send.
        if (!Refetch(href)) return false;
        continue;
      }
      return Refused(put, uid);
    }
    report_.skipped.push_back({Name(uid), "changed on the server again and again during the sync; it syncs next time"});
    return true;
  }

  // The server's current copy of href, merged into the store (or, when it
  // is gone, the state forgotten so that the task is created anew).
  bool Refetch(const std::string& href) {
    if (!EnsureItems()) return false;
    std::vector<RemoteItem> fetched;
    DavOutcome outcome = collection_.Fetch({href}, &fetched);
    if (!outcome.Ok()) return Fail(outcome.error);
    if (fetched.empty() || fetched[0].status == 404) {
      auto known = uidOfHref_.find(href);
      if (known == uidOfHref_.end()) return true;
      std::string uid = known->second;
      return StoreOk(state_.ForgetItem(account_.name, uid)) && Remember(uid);
    }
    return Received(fetched[0]);
  }

  // An item the server would not take: reported, skipped; a lost
  // connection ends the pass.
  bool Refused(const DavOutcome& outcome, const std::string& uid) {
    if (outcome.status == 0 || outcome.status == 401) return Fail(outcome.error);
    report_.skipped.push_back({Name(uid), outcome.error});
    return true;
  }

  std::optional<pim::FullTask> Base(const std::string& uid) {
    auto item = items_.find(uid);
    if (item == items_.end() || item->second.base.empty()) return std::nullopt;
    pim::FullTask base;
    std::string ignored;
    if (!pim::ReadItem(item->second.base, &base, &ignored)) return std::nullopt;
    return base;
  }

  const pim::FullTask* Local(const std::string& uid) const {
    auto task = tasks_.find(uid);
    return task == tasks_.end() ? nullptr : &task->second;
  }

  // The account's state of uid as the store now holds it.
  bool Remember(const std::string& uid) {
    if (auto old = items_.find(uid); old != items_.end()) {
      uidOfHref_.erase(old->second.href);
      items_.erase(old);
    }
    pim::SyncItemState state;
    HRESULT hr = state_.GetItem(account_.name, uid, &state);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return true;
    if (!StoreOk(hr)) return false;
    uidOfHref_[state.href] = uid;
    items_[uid] = std::move(state);
    return true;
  }
  // The store's task of uid after a write made it oid (0: none is live).
  bool RememberTask(const std::string& uid, LONG oid) {
    tasks_.erase(uid);
    if (!oid || !tasksLoaded_) return true;
    pim::FullTask task;
    if (!StoreOk(state_.store().GetTask(oid, &task.record, &task.interchange))) return false;
    tasks_[uid] = std::move(task);
    return true;
  }

  std::string Name(const pim::FullTask& task) const {
    std::string subject = kernel::ToUtf8(task.record.fields.subject);
    return subject.empty() ? task.interchange.uid : "\"" + subject + "\"";
  }
  std::string Name(const std::string& uid) const {
    const pim::FullTask* local = Local(uid);
    return local ? Name(*local) : uid;
  }

  void Progress() {
    ++done_;
    if (options_.progress) options_.progress(done_, total_);
  }

  bool StoreOk(HRESULT hr) {
    if (SUCCEEDED(hr)) return true;
    return Fail(StoreFailure(hr));
  }
  bool Fail(const std::string& why) {
    if (report_.failure.empty()) report_.failure = why;
    return false;
  }

  pim::SyncState& state_;
  HttpClient& http_;
  Collection collection_;
  const Account& account_;
  const SyncOptions& options_;
  SyncReport& report_;
  pim::SyncAccountState saved_;
  std::map<std::string, pim::FullTask> tasks_;          // live tasks by UID, once tasksLoaded_
  bool tasksLoaded_ = false;
  bool itemsLoaded_ = false;
  std::map<std::string, pim::SyncItemState> items_;     // the account's items by UID
  std::map<std::string, std::string> uidOfHref_;
  long done_ = 0, total_ = 0;
};

}  // namespace

std::string Summary(const SyncReport& r) {
  return "received " + std::to_string(r.received) + ", sent " + std::to_string(r.sent) + ", deleted " +
         std::to_string(r.deletedHere) + " here and " + std::to_string(r.deletedThere) + " there, merged " +
         std::to_string(r.merged) + ", conflicts " + std::to_string(r.conflicts) + ", skipped " +
         std::to_string(r.skipped.size());
}

void SyncAccount(pim::SyncState& state, HttpClient& http, const Account& account, const SyncOptions& options,
                 SyncReport* report) {
  *report = SyncReport{};
  Pass(state, http, account, options, report).Run();
}

}  // namespace tivvel::sync
