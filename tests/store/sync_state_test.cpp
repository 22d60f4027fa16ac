// Sync's state in a real store: what changed here since each account's
// bases, received items written with their state in one transaction, conflict
// copies in the trash, tombstones kept until every account has pushed them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include "kernel/utf.h"
#include "pim/sqlite.h"
#include "pim/store_copy.h"
#include "pim/sync_state.h"
#include "pim/vtodo.h"
#include "store/run_tool.h"
#include "temp_folder.h"

namespace {

using pim::LocalChange;
using pim::SyncApply;
using pim::SyncApplied;
using pim::SyncItemState;

class SyncStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HRESULT hr = S_OK;
    std::string message;
    store_ = pim::Store::Open(folder_.Path() + "/pim.sqlite", &hr, &message);
    ASSERT_TRUE(store_) << message;
    state_ = std::make_unique<pim::SyncState>(store_);
    for (const char* name : {"home", "work"})
      ASSERT_EQ(state_->SaveAccount({name, std::string("https://dav.example.com/") + name + "/tasks/", "", 0, ""}),
                S_OK);
  }

  LONG Create(const char16_t* subject) {
    pim::TaskFields fields;
    fields.subject = subject;
    LONG oid = 0;
    EXPECT_EQ(store_->CreateTask(fields, &oid), S_OK);
    return oid;
  }
  pim::FullTask Task(LONG oid) {
    pim::FullTask task;
    EXPECT_EQ(store_->GetTask(oid, &task.record, &task.interchange), S_OK);
    return task;
  }
  // Records the task as pushed to the account as it is now.
  void Pushed(const std::string& account, LONG oid) {
    pim::FullTask task = Task(oid);
    SyncItemState item{task.interchange.uid, "/" + account + "/" + task.interchange.uid + ".ics", "\"e1\"",
                       pim::WriteItem(task), task.interchange.sequence};
    ASSERT_EQ(state_->SaveItem(account, item), S_OK);
  }
  // The account's changes as "kind:uid" in the order given.
  std::vector<std::string> Changes(const std::string& account) {
    std::vector<LocalChange> changes;
    EXPECT_EQ(state_->LocalChanges(account, &changes), S_OK);
    std::vector<std::string> text;
    for (const LocalChange& change : changes) {
      const char* kind = change.kind == LocalChange::Kind::kCreated   ? "created"
                         : change.kind == LocalChange::Kind::kChanged ? "changed"
                                                                      : "deleted";
      std::string uid = change.kind == LocalChange::Kind::kDeleted ? change.state.uid : change.task.interchange.uid;
      if (change.kind != LocalChange::Kind::kCreated) EXPECT_EQ(change.state.uid, uid);
      text.push_back(std::string(kind) + ":" + uid);
    }
    return text;
  }
  // A count the store file answers, read through a connection of its own.
  int64_t Count(const std::string& sql) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2((folder_.Path() + "/pim.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
      pim::QueryInt(db, sql.c_str(), &count);
    sqlite3_close(db);
    return count;
  }
  int64_t Tombstones(const std::string& uid) { return Count("SELECT count(*) FROM tombstones WHERE uid = '" + uid + "'"); }
  static pim::FullTask Received(const std::string& uid, const char* lines) {
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
                       "\r\nLAST-MODIFIED:20261210T100000Z\r\nSEQUENCE:2\r\n" + lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
    pim::FullTask task;
    std::string error;
    EXPECT_TRUE(pim::ReadItem(text, &task, &error)) << error;
    return task;
  }

  TempFolder folder_;
  std::shared_ptr<pim::Store> store_;
  std::unique_ptr<pim::SyncState> state_;
};

}  // namespace

TEST_F(SyncStateTest, LocalChangesAreWhatChangedSinceEachAccountsBase) {
  LONG a = Create(u"a"), b = Create(u"b");
  std::string uidA = Task(a).interchange.uid, uidB = Task(b).interchange.uid;
  EXPECT_EQ(Changes("home"), (std::vector<std::string>{"created:" + uidA, "created:" + uidB}));
  Pushed("home", a);
  Pushed("home", b);
  Pushed("work", a);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{});
  EXPECT_EQ(Changes("work"), std::vector<std::string>{"created:" + uidB});

  pim::TaskFields note;
  note.note = u"changed here";
  ASSERT_EQ(store_->UpdateTask(a, pim::kNote, note, nullptr, nullptr), S_OK);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"changed:" + uidA});
  EXPECT_EQ(Changes("work"), (std::vector<std::string>{"created:" + uidB, "changed:" + uidA}));
  // An update that changes nothing is no change.
  ASSERT_EQ(store_->UpdateTask(b, pim::kSubject, Task(b).record.fields, nullptr, nullptr), S_OK);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"changed:" + uidA});

  ASSERT_EQ(store_->DeleteTask(b), S_OK);
  EXPECT_EQ(Changes("home"), (std::vector<std::string>{"changed:" + uidA, "deleted:" + uidB}));
  EXPECT_EQ(Changes("work"), std::vector<std::string>{"changed:" + uidA});   // it never had b
  EXPECT_EQ(Tombstones(uidB), 1);
  // The delete reached home's server: nothing of b is left to push.
  ASSERT_EQ(state_->ForgetItem("home", uidB), S_OK);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"changed:" + uidA});
  EXPECT_EQ(Tombstones(uidB), 0);
  // A task brought back from the trash is as it was when it was agreed on.
  LONG c = Create(u"c");
  std::string uidC = Task(c).interchange.uid;
  Pushed("home", c);
  ASSERT_EQ(store_->DeleteTask(c), S_OK);
  ASSERT_EQ(store_->RestoreTask(c), S_OK);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"changed:" + uidA});
}

TEST_F(SyncStateTest, ATombstoneStaysUntilEveryAccountThatHadTheTaskHasPushedIt) {
  LONG a = Create(u"a");
  std::string uid = Task(a).interchange.uid;
  Pushed("home", a);
  Pushed("work", a);
  ASSERT_EQ(store_->DeleteTask(a), S_OK);
  ASSERT_EQ(state_->ForgetItem("home", uid), S_OK);
  EXPECT_EQ(Tombstones(uid), 1);
  EXPECT_EQ(Changes("work"), std::vector<std::string>{"deleted:" + uid});
  // An account forgotten pushes nothing more: what only it still had to
  // push goes with it, and the tasks stay.
  LONG kept = Create(u"kept");
  Pushed("work", kept);
  ASSERT_EQ(state_->ForgetAccount("work"), S_OK);
  EXPECT_EQ(Tombstones(uid), 0);
  EXPECT_EQ(Task(kept).record.fields.subject, u"kept");
  pim::SyncAccountState account;
  EXPECT_EQ(state_->GetAccount("work", &account), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  std::vector<pim::SyncAccountState> accounts;
  ASSERT_EQ(state_->ListAccounts(&accounts), S_OK);
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].collection, "https://dav.example.com/home/tasks/");
  EXPECT_EQ(state_->SaveItem("work", {"x", "/x.ics", "\"e\"", "", 0}), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

// A push on its way lasts, per account, until what came of it is saved: the
// item's state, its state forgotten, or the account gone.
TEST_F(SyncStateTest, APushOnItsWayLastsUntilItsOutcomeIsSaved) {
  const std::pair<const char*, std::function<void(const std::string& uid, LONG oid)>> ends[] = {
      {"saved", [&](const std::string&, LONG oid) { Pushed("home", oid); }},
      {"forgotten", [&](const std::string& uid, LONG) { EXPECT_EQ(state_->ForgetItem("home", uid), S_OK); }},
      {"account gone", [&](const std::string&, LONG) { EXPECT_EQ(state_->ForgetAccount("home"), S_OK); }},
  };
  for (const auto& [name, end] : ends) {
    SCOPED_TRACE(name);
    ASSERT_EQ(state_->SaveAccount({"home", "https://dav.example.com/home/tasks/", "", 0, ""}), S_OK);
    pim::FullTask task = Task(Create(u"On its way"));
    const std::string& uid = task.interchange.uid;
    std::string text = pim::WriteItem(task);
    ASSERT_EQ(state_->BeginPush("home", {uid, "older text", 1}), S_OK);
    ASSERT_EQ(state_->BeginPush("home", {uid, text, task.interchange.sequence}), S_OK);   // the later one counts
    ASSERT_EQ(state_->BeginPush("work", {uid, text, task.interchange.sequence}), S_OK);
    pim::SyncPush push;
    ASSERT_EQ(state_->GetPush("home", uid, &push), S_OK);
    EXPECT_EQ(push.uid, uid);
    EXPECT_EQ(push.text, text);
    EXPECT_EQ(push.sequence, task.interchange.sequence);
    end(uid, task.record.oid);
    EXPECT_EQ(state_->GetPush("home", uid, &push), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(state_->GetPush("work", uid, &push), S_OK);   // another account's push is its own
  }
  EXPECT_EQ(state_->BeginPush("nobody", {"x", "text", 0}), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

TEST_F(SyncStateTest, AReceivedItemIsStoredWithItsStateInOneStep) {
  int64_t before = 0;
  ASSERT_EQ(store_->LastChange(&before), S_OK);
  pim::FullTask remote = Received("r-1", "SUMMARY:From the server\r\nLOCATION:Desk\r\n");
  std::string text = pim::WriteItem(remote);
  SyncApply apply{"r-1", pim::kNoLocalTask, remote, SyncItemState{"r-1", "/home/r-1.ics", "\"e1\"", text, 0}};
  SyncApplied applied;
  ASSERT_EQ(state_->Apply("home", apply, &applied), S_OK);
  EXPECT_EQ(applied.outcome, pim::Store::Imported::kCreated);
  pim::FullTask stored = Task(applied.oid);
  EXPECT_EQ(stored.record.fields.subject, u"From the server");
  EXPECT_EQ(stored.interchange.kept, "LOCATION:Desk\r\n");
  EXPECT_EQ(applied.sequence, stored.interchange.sequence);
  SyncItemState item;
  ASSERT_EQ(state_->GetItem("home", "r-1", &item), S_OK);
  EXPECT_EQ(item.baseSequence, stored.interchange.sequence);
  EXPECT_EQ(item.base, text);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{});
  EXPECT_EQ(Changes("work"), std::vector<std::string>{"created:r-1"});
  // Written like any other writer's change: the open program hears of it.
  std::vector<pim::Change> changes;
  ASSERT_EQ(store_->ChangesSince(before, &changes), S_OK);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].message, static_cast<UINT>(DB_CEOID_CREATED));
  EXPECT_EQ(changes[0].record, applied.oid);

  // Merged against a task that is no longer what the store holds: nothing
  // is written.
  pim::TaskFields edit = stored.record.fields;
  edit.note = u"typed meanwhile";
  ASSERT_EQ(store_->UpdateTask(applied.oid, pim::kNote, edit, nullptr, nullptr), S_OK);
  SyncApply stale = apply;
  stale.expectedSequence = stored.interchange.sequence;
  stale.conflictCopies = {stored};
  EXPECT_EQ(state_->Apply("home", stale, nullptr), pim::kChangedMeanwhile);
  EXPECT_EQ(Task(applied.oid).record.fields.note, u"typed meanwhile");
  std::vector<pim::TrashedTask> trash;
  ASSERT_EQ(store_->ListTrash(&trash), S_OK);
  EXPECT_TRUE(trash.empty());
  EXPECT_EQ(state_->Apply("home", apply, nullptr), pim::kChangedMeanwhile);   // expected none, one is there

  // A merge the server does not have yet is still to push.
  SyncApply merged = apply;
  merged.expectedSequence = Task(applied.oid).interchange.sequence;
  merged.task->record.fields.note = u"typed meanwhile";
  merged.task->record.fields.subject = u"From the server, merged";
  merged.agreed = false;
  ASSERT_EQ(state_->Apply("home", merged, &applied), S_OK);
  EXPECT_EQ(applied.outcome, pim::Store::Imported::kUpdated);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"changed:r-1"});

  // Deleted on the server: the task goes to the trash, and no tombstone is
  // left for an account that never had it.
  SyncApply gone{"r-1", applied.sequence, std::nullopt, std::nullopt};
  ASSERT_EQ(state_->Apply("home", gone, &applied), S_OK);
  EXPECT_TRUE(applied.deleted);
  EXPECT_EQ(state_->GetItem("home", "r-1", &item), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  ASSERT_EQ(store_->ListTrash(&trash), S_OK);
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_EQ(trash[0].task.record.fields.subject, u"From the server, merged");
  EXPECT_EQ(Tombstones("r-1"), 0);
  EXPECT_EQ(Changes("home"), std::vector<std::string>{});
}

TEST_F(SyncStateTest, AConflictCopyWaitsInTheTrashAndComesBackAsATaskOfItsOwn) {
  LONG oid = Create(u"Plan trip");
  pim::FullTask task = Task(oid);
  std::string uid = task.interchange.uid;
  Pushed("home", oid);
  pim::TaskFields edit = task.record.fields;
  edit.subject = u"Plan the trip";
  ASSERT_EQ(store_->UpdateTask(oid, pim::kSubject, edit, nullptr, nullptr), S_OK);
  pim::FullTask local = Task(oid);
  // The losing version keeps a changed occurrence of its own, under its UID.
  local.interchange.kept = "X-COLOR:red\r\nBEGIN:VTODO\r\nUID:" + uid +
                           "\r\nRECURRENCE-ID;VALUE=DATE:20270104\r\nSUMMARY:moved\r\nEND:VTODO\r\n";
  pim::FullTask remote = Received(uid, "SUMMARY:Plan a trip\r\n");
  SyncApply apply{uid, local.interchange.sequence, remote,
                  SyncItemState{uid, "/home/" + uid + ".ics", "\"e2\"", pim::WriteItem(remote), 0}};
  apply.conflictCopies = {local};
  SyncApplied applied;
  ASSERT_EQ(state_->Apply("home", apply, &applied), S_OK);
  EXPECT_EQ(applied.oid, oid);
  EXPECT_EQ(Task(oid).record.fields.subject, u"Plan a trip");
  ASSERT_EQ(applied.conflictOids.size(), 1u);
  LONG copy = applied.conflictOids[0];
  EXPECT_NE(copy, oid);

  std::vector<pim::TrashedTask> trash;
  ASSERT_EQ(store_->ListTrash(&trash), S_OK);
  ASSERT_EQ(trash.size(), 1u);
  const pim::TrashedTask& lost = trash[0];
  EXPECT_EQ(lost.task.record.oid, copy);
  EXPECT_EQ(lost.task.record.fields.subject, u"Plan the trip");
  EXPECT_EQ(lost.conflictAccount, "home");
  EXPECT_EQ(lost.conflictOf, uid);
  std::string copyUid = lost.task.interchange.uid;
  EXPECT_NE(copyUid, uid);
  EXPECT_EQ(lost.task.interchange.kept, "X-COLOR:red\r\nBEGIN:VTODO\r\nUID:" + copyUid +
                                            "\r\nRECURRENCE-ID;VALUE=DATE:20270104\r\nSUMMARY:moved\r\nEND:VTODO\r\n");
  EXPECT_EQ(Changes("home"), std::vector<std::string>{});   // nothing of the copy is to push while it is trash

  // Restored, it is a task beside the live one, new to every account.
  ASSERT_EQ(store_->RestoreTask(copy), S_OK);
  EXPECT_EQ(Task(copy).interchange.uid, copyUid);
  EXPECT_EQ(Task(oid).record.fields.subject, u"Plan a trip");
  EXPECT_EQ(Changes("home"), std::vector<std::string>{"created:" + copyUid});
}

// Whatever writes between two passes, the next pass's LocalChanges finds
// it, also after a look that found nothing (which lets the following look
// answer at once): another process through each way it writes, another
// connection of this process, and the account's own item states.
TEST_F(SyncStateTest, AChangeAfterALookThatFoundNoneIsFoundWhoeverMadeIt) {
  std::string scratch = folder_.Path(), path = store_->path();
  auto tool = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {"--store", path});
    ToolResult r = RunTool(args, scratch);
    EXPECT_EQ(r.exit, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
  };
  auto uid = [&](LONG oid) { return Task(oid).interchange.uid; };
  LONG kept = Create(u"kept"), edited = Create(u"edited"), deleted = Create(u"deleted");
  std::string backup = scratch + "/backup.sqlite", message, keptAs;
  std::string deletedUid = uid(deleted);
  // Each writer against a store the account has settled with.
  const std::pair<const char*, std::function<std::vector<std::string>()>> writers[] = {
      {"tivvel-pim tasks add", [&] { return std::vector<std::string>{"created:" + uid(std::stol(tool({"tasks", "add", "new"})))}; }},
      {"tivvel-pim tasks set", [&] { tool({"tasks", "set", std::to_string(edited), "--subject", "renamed"});
                                      return std::vector<std::string>{"changed:" + uid(edited)}; }},
      {"tivvel-pim tasks complete", [&] { tool({"tasks", "complete", std::to_string(edited)});
                                           return std::vector<std::string>{"changed:" + uid(edited)}; }},
      {"tivvel-pim tasks delete", [&] { tool({"tasks", "delete", std::to_string(deleted)});
                                         return std::vector<std::string>{"deleted:" + deletedUid}; }},
      {"tivvel-pim trash restore", [&] { tool({"trash", "restore", std::to_string(deleted)});
                                          return std::vector<std::string>{"created:" + deletedUid}; }},
      {"tivvel-pim import", [&] {
         std::ofstream(scratch + "/other.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\n"
                                                  "BEGIN:VTODO\r\nUID:imported@example.org\r\nSUMMARY:imported\r\n"
                                                  "END:VTODO\r\nEND:VCALENDAR\r\n";
         tool({"import", scratch + "/other.ics"});
         return std::vector<std::string>{"created:imported@example.org"}; }},
      {"tivvel-pim backup, then a change", [&] {
         tool({"backup", backup});
         pim::TaskFields fields = Task(kept).record.fields;
         fields.subject = u"kept, then changed";
         EXPECT_EQ(store_->UpdateTask(kept, pim::kSubject, fields, nullptr, nullptr), S_OK);
         return std::vector<std::string>{"changed:" + uid(kept)}; }},
      {"tivvel-pim restore", [&] { tool({"restore", backup});
                                    return std::vector<std::string>{"changed:" + uid(kept)}; }},
      {"another connection of this process", [&] {
         HRESULT hr;
         auto other = pim::Store::Open(path, &hr, &message);
         pim::TaskFields fields = Task(kept).record.fields;
         fields.note = u"written through another connection";
         EXPECT_EQ(other->UpdateTask(kept, pim::kNote, fields, nullptr, nullptr), S_OK);
         return std::vector<std::string>{"changed:" + uid(kept)}; }},
      {"the account's item state forgotten", [&] {
         EXPECT_EQ(state_->ForgetItem("home", uid(kept)), S_OK);
         return std::vector<std::string>{"created:" + uid(kept)}; }},
      {"a merged item applied, still to push", [&] {
         pim::FullTask merged = Task(edited);
         merged.record.fields.subject = u"merged";
         SyncApply apply{uid(edited), merged.interchange.sequence, merged, SyncItemState{uid(edited), "/home/e.ics", "\"e2\"", "", 0}, false, {}};
         EXPECT_EQ(state_->Apply("home", apply, nullptr), S_OK);
         return std::vector<std::string>{"changed:" + uid(edited)}; }},
  };
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    // Settled: everything pushed, and looked at twice.
    std::vector<LocalChange> changes;
    ASSERT_EQ(state_->LocalChanges("home", &changes), S_OK);
    for (const LocalChange& change : changes) {
      if (change.kind == LocalChange::Kind::kDeleted) ASSERT_EQ(state_->ForgetItem("home", change.state.uid), S_OK);
      else Pushed("home", change.task.record.oid);
    }
    EXPECT_EQ(Changes("home"), std::vector<std::string>{});
    EXPECT_EQ(Changes("home"), std::vector<std::string>{});
    EXPECT_EQ(Changes("home"), write());
  }
}

// A store of version 4, made by the code of its time: synced once with an
// account, then a task changed, one added and one deleted. It opens,
// migrates, and still has the account, its items and all three to push.
TEST(SyncStateMigrationTest, AVersion4StoreKeepsItsAccountItemsAndWhatWaitsToBePushed) {
  TempFolder folder;
  std::string path = folder.Path() + "/pim.sqlite";
  std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v4.sqlite", path);
  HRESULT hr;
  std::string message;
  auto store = pim::Store::Open(path, &hr, &message);
  ASSERT_TRUE(store) << message;
  pim::SyncState state(store);
  pim::SyncAccountState account;
  ASSERT_EQ(state.GetAccount("home", &account), S_OK);
  EXPECT_EQ(account.token, "1339e5a30d7d239656fb3bd689526b84b5baa123");
  std::vector<SyncItemState> items;
  ASSERT_EQ(state.ListItems("home", &items), S_OK);
  EXPECT_EQ(items.size(), 3u);
  for (int look = 0; look < 2; ++look) {   // found again: they are not pushed yet
    std::vector<LocalChange> changes;
    ASSERT_EQ(state.LocalChanges("home", &changes), S_OK);
    std::vector<std::string> found;
    for (const LocalChange& c : changes) {
      std::string subject = tivvel::kernel::ToUtf8(c.task.record.fields.subject);
      if (c.kind == LocalChange::Kind::kDeleted) found.push_back("deleted:" + c.state.uid);
      else found.push_back((c.kind == LocalChange::Kind::kCreated ? "created:" : "changed:") + subject);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"created:Written after the sync", "changed:Call the plumber again",
                                               "deleted:85952555-02fe-4fba-bfb1-d9068f2d54a1"}));
  }
  sqlite3* db = nullptr;
  int64_t version = 0;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  pim::QueryInt(db, "PRAGMA user_version", &version);
  sqlite3_close(db);
  EXPECT_EQ(version, 5);
}

// A backup put back is the store's content, not its sync state: what the
// backup lacks is a delete to push, what changed since it a change.
TEST_F(SyncStateTest, ARestoredBackupIsSyncedAsChangesOfTheStore) {
  LONG kept = Create(u"kept");
  Pushed("home", kept);
  std::string backup = folder_.Path() + "/backup.sqlite", message, keptAs;
  ASSERT_TRUE(pim::BackupStore(store_->path(), backup, false, nullptr, &message)) << message;
  pim::TaskFields edit = Task(kept).record.fields;
  edit.subject = u"kept, renamed";
  ASSERT_EQ(store_->UpdateTask(kept, pim::kSubject, edit, nullptr, nullptr), S_OK);
  LONG later = Create(u"later");
  Pushed("home", kept);
  Pushed("home", later);
  std::string laterUid = Task(later).interchange.uid;
  ASSERT_TRUE(pim::RestoreStore(store_->path(), backup, &keptAs, &message)) << message;
  EXPECT_EQ(Task(kept).record.fields.subject, u"kept");
  EXPECT_EQ(Changes("home"), (std::vector<std::string>{"changed:" + Task(kept).interchange.uid,
                                                       "deleted:" + laterUid}));
}

// A sync killed at any moment of writing what it received leaves each item
// with its state or with neither: never a task the state does not know of
// (it would be pushed back as new) nor state without its task (a delete).
TEST_F(SyncStateTest, AKilledWriterLeavesEveryItemWithItsStateOrNeither) {
  std::string path = folder_.Path() + "/pim.sqlite";
  state_.reset();
  store_.reset();   // the children write through connections of their own
  std::mt19937 random(20261225);
  int written = 0;
  for (int round = 0; round < 8; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HRESULT hr;
      auto store = pim::Store::Open(path, &hr, nullptr);
      if (!store) _exit(2);
      pim::SyncState state(store);
      for (int i = written;; ++i) {
        std::string uid = "k-" + std::to_string(i);
        pim::FullTask task = Received(uid, "SUMMARY:received\r\nLOCATION:somewhere\r\n");
        SyncApply apply{uid, pim::kNoLocalTask, task, SyncItemState{uid, "/" + uid + ".ics", "\"1\"", "text", 0}};
        if (FAILED(state.Apply("home", apply, nullptr))) _exit(3);
      }
    }
    usleep(std::uniform_int_distribution<int>(2000, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    HRESULT hr;
    auto store = pim::Store::Open(path, &hr, nullptr);
    ASSERT_TRUE(store);
    pim::SyncState state(store);
    std::vector<SyncItemState> items;
    ASSERT_EQ(state.ListItems("home", &items), S_OK);
    std::map<std::string, int64_t> agreed;
    for (const SyncItemState& item : items) agreed[item.uid] = item.baseSequence;
    std::vector<pim::FullTask> tasks;
    ASSERT_EQ(store->AllTasksInFull(&tasks), S_OK);
    ASSERT_EQ(tasks.size(), items.size());
    for (const pim::FullTask& task : tasks) {
      ASSERT_EQ(agreed.count(task.interchange.uid), 1u) << task.interchange.uid;
      EXPECT_EQ(agreed[task.interchange.uid], task.interchange.sequence);
    }
    written = static_cast<int>(tasks.size());
  }
  EXPECT_GT(written, 0);
  std::printf("%d items written by a writer killed 8 times\n", written);
}
