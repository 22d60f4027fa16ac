// Two stores (two devices) syncing through one server, each run of
// tivvel-pim as a user runs it; what the server ends up holding is judged by
// python3-icalendar, and by the servers taking it.
#include <signal.h>
#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>
#include <regex>
#include <sstream>
#include "kernel/settings.h"
#include "sync/devices_fixture.h"
#include "trust/tivvel_rows.h"

namespace {

class TwoDevicesTest : public DevicesTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    SyncToolTest::SetUp();
    Begin(GetParam());
  }
};

TEST_P(TwoDevicesTest, AddsEditsCompletionsAndDeletesOnEitherSideReachTheOther) {
  OkOn('A', {"tasks", "add", "Buy milk", "--due", "2026-12-30"});
  OkOn('A', {"tasks", "add", "Water plants", "--due", "2026-12-24", "--recurrence", "weekly"});
  OkOn('A', {"tasks", "add", "Call mum", "--importance", "high"});
  OkOn('A', {"tasks", "add", "Old plan", "--categories", "Home, Work", "--note", "line one\nline two"});
  EXPECT_EQ(Sync('A'), "home: received 0, sent 4, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  JudgeServer('A');
  EXPECT_EQ(Sync('B'), "home: received 4, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('B'), Tasks('A'));

  // On B: an edit, a completion, a recurring completion and a delete.
  At("2026-12-24T11:00");
  OkOn('B', {"tasks", "set", Oid('B', "Buy milk"), "--subject", "Buy oat milk"});
  OkOn('B', {"tasks", "complete", Oid('B', "Call mum")});
  OkOn('B', {"tasks", "complete", Oid('B', "Water plants")});
  OkOn('B', {"tasks", "delete", Oid('B', "Old plan")});
  // Three changed, the done occurrence new, one deleted.
  EXPECT_EQ(Sync('B'), "home: received 0, sent 4, deleted 0 here and 1 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('A'), "home: received 4, sent 0, deleted 1 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('A'), Tasks('B'));
  std::string onA = OkOn('A', {"tasks", "list"});
  EXPECT_NE(onA.find("\topen\tnormal\t-\t2026-12-31\tweekly\tWater plants"), std::string::npos) << onA;
  EXPECT_NE(onA.find("\tdone\tnormal\t-\t2026-12-24\tonce\tWater plants"), std::string::npos) << onA;
  EXPECT_NE(onA.find("\tdone\thigh\t-\t-\tonce\tCall mum"), std::string::npos) << onA;
  EXPECT_EQ(onA.find("Old plan"), std::string::npos) << onA;
  EXPECT_NE(OkOn('A', {"trash", "list"}).find("Old plan"), std::string::npos);   // restorable
  JudgeServer('A');

  // And back from A.
  At("2026-12-24T12:00");
  OkOn('A', {"tasks", "add", "Book flights", "--start", "2026-12-27"});
  OkOn('A', {"tasks", "set", Oid('A', "Buy oat milk"), "--note", "two litres"});
  OkOn('A', {"tasks", "delete", Oid('A', "Call mum")});
  EXPECT_EQ(Sync('A'), "home: received 0, sent 2, deleted 0 here and 1 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('B'), "home: received 2, sent 0, deleted 1 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('B'), Tasks('A'));
  JudgeServer('B');
  // Nothing changed: nothing moves.
  EXPECT_EQ(Sync('A'), "home: received 0, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
}

// The conflicts of two devices, each case from a first sync of both.
TEST_P(TwoDevicesTest, ChangesOfDifferentFieldsAreBothKept) {
  OkOn('A', {"tasks", "add", "Plan trip", "--due", "2026-12-30"});
  Sync('A');
  Sync('B');
  At("2026-12-24T11:00");
  OkOn('A', {"tasks", "set", Oid('A', "Plan trip"), "--subject", "Plan the trip"});
  At("2026-12-24T11:05");
  OkOn('B', {"tasks", "set", Oid('B', "Plan trip"), "--due", "2027-01-02", "--importance", "high"});
  Sync('A');
  EXPECT_EQ(Sync('B'), "home: received 1, sent 1, deleted 0 here and 0 there, merged 1, conflicts 0, skipped 0\n");
  Sync('A');
  EXPECT_EQ(Tasks('A'), Tasks('B'));
  std::string shown = OkOn('A', {"tasks", "list"});
  EXPECT_NE(shown.find("\topen\thigh\t-\t2027-01-02\tonce\tPlan the trip"), std::string::npos) << shown;
  JudgeServer('A');
}

TEST_P(TwoDevicesTest, TheLaterChangeOfOneFieldWinsAndTheOtherIsInTheTrash) {
  OkOn('A', {"tasks", "add", "Gift for Sam"});
  Sync('A');
  Sync('B');
  At("2026-12-24T11:00");
  OkOn('A', {"tasks", "set", Oid('A', "Gift for Sam"), "--subject", "Gift for Sam: a book"});
  At("2026-12-24T11:30");
  OkOn('B', {"tasks", "set", Oid('B', "Gift for Sam"), "--subject", "Gift for Sam: a scarf"});
  Sync('A');
  std::string report = Sync('B');   // B's change is the later: it wins, A's goes to B's trash
  EXPECT_NE(report.find("conflicts 1"), std::string::npos) << report;
  EXPECT_NE(report.find("\"Gift for Sam: a scarf\": changed on both sides (subject)"), std::string::npos) << report;
  Sync('A');
  // A stored B's winning version as a change of its own: one sequence more.
  EXPECT_EQ(Tasks('A', false), Tasks('B', false));
  EXPECT_NE(OkOn('A', {"tasks", "list"}).find("\tGift for Sam: a scarf"), std::string::npos);
  std::string trash = OkOn('B', {"trash", "list"});
  EXPECT_NE(trash.find("Gift for Sam: a book"), std::string::npos) << trash;
  // Restored, the losing version is a task of its own beside the winner.
  OkOn('B', {"trash", "restore", trash.substr(0, trash.find('\t'))});
  std::string both = OkOn('B', {"tasks", "list"});
  EXPECT_NE(both.find("\tGift for Sam: a book"), std::string::npos) << both;
  EXPECT_NE(both.find("\tGift for Sam: a scarf"), std::string::npos) << both;
  Sync('B');
  JudgeServer('B');
}

TEST_P(TwoDevicesTest, AChangeWinsOverADelete) {
  OkOn('A', {"tasks", "add", "Fix the bike"});
  Sync('A');
  Sync('B');
  At("2026-12-24T11:00");
  OkOn('A', {"tasks", "delete", Oid('A', "Fix the bike")});
  OkOn('B', {"tasks", "set", Oid('B', "Fix the bike"), "--note", "the back tyre"});
  Sync('B');
  std::string report = Sync('A');
  EXPECT_NE(report.find("deleted on one side and changed on the other: kept"), std::string::npos) << report;
  EXPECT_EQ(Tasks('A'), Tasks('B'));
  EXPECT_NE(OkOn('A', {"tasks", "list", "--json"}).find("\"note\": \"the back tyre\""), std::string::npos);
  JudgeServer('A');
}

TEST_P(TwoDevicesTest, OneUidOnBothSidesIsOneTaskAndOneSubjectOfTwoUidsIsTwo) {
  std::string calendar = folder_.Path() + "/shared.ics";
  std::ofstream(calendar) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//elsewhere//EN\r\nBEGIN:VTODO\r\n"
                             "UID:shared-1@example.org\r\nDTSTAMP:20261201T090000Z\r\nSUMMARY:Shared task\r\n"
                             "END:VTODO\r\nEND:VCALENDAR\r\n";
  OkOn('A', {"import", calendar});
  OkOn('B', {"import", calendar});
  OkOn('A', {"tasks", "add", "Same words"});
  OkOn('B', {"tasks", "add", "Same words"});
  Sync('A');
  Sync('B');
  Sync('A');
  EXPECT_EQ(Tasks('A'), Tasks('B'));
  std::vector<std::string> tasks = Tasks('A');
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(std::count_if(tasks.begin(), tasks.end(), [](const std::string& t) {
              return t.find("\"subject\": \"Same words\"") != std::string::npos;
            }),
            2);
  JudgeServer('A');
}

TEST_P(TwoDevicesTest, EmptyingASideIsRefusedUnlessForced) {
  for (const char* subject : {"One", "Two", "Three"}) OkOn('A', {"tasks", "add", subject});
  Sync('A');
  Sync('B');
  for (const char* subject : {"One", "Two", "Three"}) OkOn('A', {"tasks", "delete", Oid('A', subject)});
  ToolResult refused = On('A', {"sync"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.out.find("every task this account synced (3) is gone from this store"), std::string::npos)
      << refused.out;
  EXPECT_NE(refused.out.find("--force-delete"), std::string::npos) << refused.out;
  EXPECT_EQ(Sync('B'), "home: received 0, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('B').size(), 3u);   // nothing left the server
  EXPECT_EQ(Sync('A', {"--force-delete"}),
            "home: received 0, sent 0, deleted 0 here and 3 there, merged 0, conflicts 0, skipped 0\n");
  // Now the server is empty and B still has all three: B refuses too.
  ToolResult fromServer = On('B', {"sync", "--json"});
  EXPECT_EQ(fromServer.exit, 1);
  EXPECT_NE(fromServer.out.find("has none of the 3 tasks this account synced"), std::string::npos) << fromServer.out;
  EXPECT_EQ(Tasks('B').size(), 3u);
  Sync('B', {"--force-delete"});
  EXPECT_TRUE(Tasks('B').empty());
}

// A sync killed at any moment (50 times), while the store and the server
// both change, is taken up by the next: nothing lost, nothing doubled.
TEST_P(TwoDevicesTest, ASyncKilledAnywhereResumesWithNothingLostOrDoubled) {
  for (int i = 0; i < 40; ++i) OkOn('A', {"tasks", "add", "Task " + std::to_string(i), "--note", "first"});
  Sync('B');
  std::mt19937 random(14);
  std::uniform_int_distribution<int> moment(0, 150);
  for (int round = 0; round < 50; ++round) {
    pid_t pid = SpawnProgram(TIVVEL_PIM_PATH, {"--store", Store('A'), "sync"}, "/dev/null", "/dev/null");
    ASSERT_GT(pid, 0);
    // A moment picked at random, not a wait for something to happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(moment(random)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // All within the same minute: a push cut off before its state was saved
    // is known for this store's own when the server shows it, so no clock
    // has to tell it from the change made since.
    OkOn('A', {"tasks", "set", Oid('A', "Task " + std::to_string(round % 40)), "--note",
               "changed on A in round " + std::to_string(round)});
    std::string other = "Task " + std::to_string(39 - round % 40);
    if (OkOn('B', {"tasks", "list"}).find("\t" + other + "\t") != std::string::npos)
      OkOn('B', {"tasks", "set", Oid('B', other), "--importance", round % 2 ? "high" : "low"});
    OkOn('B', {"tasks", "add", "From B " + std::to_string(round)});
    Sync('B');
  }
  Sync('A');
  Sync('B');
  EXPECT_EQ(Sync('A'), "home: received 0, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  std::vector<std::string> a = Tasks('A', false), b = Tasks('B', false);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.size(), 90u);   // conflict copies, if any, are in the trash
  for (int i = 10; i < 50; ++i)   // the last note each task was given
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [&](const std::string& t) {
                return t.find("\"note\": \"changed on A in round " + std::to_string(i) + "\"") != std::string::npos;
              }),
              1)
        << i;
  JudgeServer('B');
}

// The answer to a PUT lost after the server took it (the network gone, or
// the process killed, before the pass saved what it sent): the next pass
// finds its own write on the server and takes it as agreed. A change made
// since is sent over it, with no conflict copy of the task against itself.
class LostAnswerTest : public DevicesTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    SyncToolTest::SetUp();
    Begin(GetParam(), 0, [&](const std::string& list) { return ThroughDropper(list); });
  }
  ~LostAnswerTest() override {
    if (dropper_ > 0) {
      kill(dropper_, SIGKILL);
      waitpid(dropper_, nullptr, 0);
    }
  }

  // list's URL through a relay that loses the answers to the 1st and 3rd
  // PUTs it relays, and is down after each until NetworkBack.
  std::string ThroughDropper(const std::string& list) {
    std::smatch url;
    EXPECT_TRUE(std::regex_match(list, url, std::regex("http://127\\.0\\.0\\.1:(\\d+)(/.*)")));
    std::string portFile = folder_.Path() + "/dropper.port";
    dropper_ = SpawnProgram("/usr/bin/python3", {TIVVEL_ANSWER_DROPPER, url[1].str(), portFile, Down(), "1", "3"},
                            "/dev/null", folder_.Path() + "/dropper.err");
    Eventually([&] { return access(portFile.c_str(), R_OK) == 0; });
    std::string port = Read(portFile);
    EXPECT_FALSE(port.empty()) << Read(folder_.Path() + "/dropper.err");
    return "http://127.0.0.1:" + port + url[2].str();
  }

  std::string Down() const { return folder_.Path() + "/network.down"; }

  // A pass whose PUT's answer the relay drops; then the network is back.
  void SyncLosingTheAnswer() {
    ToolResult lost = On('A', {"sync"});
    EXPECT_EQ(lost.exit, 1) << lost.out << lost.err;
    EXPECT_EQ(unlink(Down().c_str()), 0) << "no answer was dropped";
  }

  pid_t dropper_ = -1;
};

TEST_P(LostAnswerTest, APassFindsItsOwnWriteWhoseAnswerWasLost) {
  for (const char* made : {"created", "changed"}) {
    SCOPED_TRACE(made);
    if (std::string(made) == "created") OkOn('A', {"tasks", "add", "Paint the fence", "--note", "first"});
    else OkOn('A', {"tasks", "set", Oid('A', "Paint the fence"), "--note", "third"});
    SyncLosingTheAnswer();
    // Changed again within the same minute, so that no clock tells the two
    // versions apart.
    std::string note = std::string(made) == "created" ? "second" : "fourth";
    OkOn('A', {"tasks", "set", Oid('A', "Paint the fence"), "--note", note});
    EXPECT_EQ(Sync('A'), "home: received 0, sent 1, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
    EXPECT_EQ(OkOn('A', {"trash", "list"}), "");
    Sync('B');
    EXPECT_EQ(Tasks('A', false), Tasks('B', false));
    EXPECT_NE(OkOn('B', {"tasks", "list"}).find("\tPaint the fence"), std::string::npos);
    EXPECT_NE(OkOn('B', {"tasks", "list", "--json"}).find("\"note\": \"" + note + "\""), std::string::npos);
  }
  EXPECT_EQ(Sync('A'), "home: received 0, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  JudgeServer('B');
}

INSTANTIATE_TEST_SUITE_P(Servers, LostAnswerTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

// sync --watch sends what another process commits, takes what another device
// sent at each interval, and ends on SIGTERM.
TEST_P(TwoDevicesTest, WatchingSendsLocalChangesAndPullsAtEachInterval) {
  setenv("TIVVEL_SYNC_WATCH_POLL_MS", "50", 1);
  std::string out = folder_.Path() + "/watch.out";
  pid_t watcher = SpawnProgram(TIVVEL_PIM_PATH, {"--store", Store('A'), "sync", "--watch", "--interval", "1"}, out,
                               folder_.Path() + "/watch.err");
  ASSERT_GT(watcher, 0);
  EXPECT_TRUE(Eventually([&] { return Read(out).find("home: received") != std::string::npos; })) << Read(out);
  OkOn('A', {"tasks", "add", "Added while watching"});
  EXPECT_TRUE(Eventually([&] {
    Sync('B');
    return OkOn('B', {"tasks", "list"}).find("Added while watching") != std::string::npos;
  }));
  OkOn('B', {"tasks", "add", "Added on B"});
  Sync('B');
  EXPECT_TRUE(Eventually([&] { return OkOn('A', {"tasks", "list"}).find("Added on B") != std::string::npos; }));
  kill(watcher, SIGTERM);
  int status = 0;
  waitpid(watcher, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Read(folder_.Path() + "/watch.err");
  EXPECT_EQ(Tasks('A'), Tasks('B'));
}

TEST_F(DevicesTest, StatusShowsEachAccountsLastPassAndWhatWaits) {
  Begin(ServerKind::kXandikos);
  OkOn('A', {"tasks", "add", "One"});
  OkOn('A', {"tasks", "add", "Two"});
  EXPECT_EQ(OkOn('A', {"sync", "status"}), "home\tnever\t-\t2 to send\n");
  Sync('A');
  OkOn('A', {"tasks", "add", "Three"});
  std::string status = OkOn('A', {"sync", "status", "--json"});
  EXPECT_TRUE(std::regex_search(status, std::regex("^\\[\\{\"name\": \"home\", \"last_sync\": \"2\\d{3}-\\d\\d-\\d\\dT[0-9:]{8}Z\", "
                                                   "\"result\": \"received 0, sent 2, deleted 0 here and 0 there, merged 0, "
                                                   "conflicts 0, skipped 0\", \"waiting\": 1\\}\\]\n$")))
      << status;
  server_->Stop();
  EXPECT_EQ(On('A', {"sync"}).exit, 1);
  status = OkOn('A', {"sync", "status"});
  EXPECT_NE(status.find("\tfailed: cannot connect to the server"), std::string::npos) << status;
  EXPECT_NE(status.find("\t1 to send\n"), std::string::npos) << status;
}

// A long first sync draws its progress on a terminal (the pseudo-terminal of
// util-linux's script) and clears it; into a file it writes none.
TEST_F(DevicesTest, AFirstSyncShowsItsProgressOnATerminalOnly) {
  Begin(ServerKind::kRadicale);
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "task " + std::to_string(i) + "\n";
  std::ofstream(folder_.Path() + "/many.txt") << lines;
  OkOn('A', {"import", "--from", "todo.txt", folder_.Path() + "/many.txt"});
  setenv("TIVVEL_PROGRESS_MS", "0", 1);   // a line from the first step on
  std::string command = "'" + std::string(TIVVEL_PIM_PATH) + "' --store '" + Store('A') + "' sync";
  ToolResult shown = RunProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, folder_.Path());
  EXPECT_EQ(shown.exit, 0) << shown.out;
  EXPECT_NE(shown.out.find("syncing home: 1 of 200 tasks"), std::string::npos) << shown.out.substr(0, 300);
  EXPECT_NE(shown.out.find("200 of 200 tasks (100%)\r\033[Khome: received 0, sent 200,"), std::string::npos)
      << shown.out.substr(shown.out.size() > 300 ? shown.out.size() - 300 : 0);

  ToolResult quiet = On('B', {"sync"});
  EXPECT_EQ(quiet.exit, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "home: received 200, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  unsetenv("TIVVEL_PROGRESS_MS");
}

// Tivvel open on device A's store, with sync --watch beside it.
class OpenProgramTest : public TwoDevicesTest {
 protected:
  // Opens both, the watch passing every interval seconds and at once when
  // another process commits to the store; returns once Tivvel lists the
  // one task already there.
  void Open(const char* interval) {
    setenv("TIVVEL_SYNC_WATCH_POLL_MS", "50", 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
    setenv("TIVVEL_STORE", Store('A').c_str(), 1);
    std::string runtime = folder_.Path() + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("TIVVEL_RUNTIME", runtime.c_str(), 1);
    OkOn('A', {"tasks", "add", "Already here"});
    tivvel_ = trust::Spawn({TIVVEL_PATH}, "/dev/null", folder_.Path() + "/tivvel.err");
    watcher_ = trust::Spawn({TIVVEL_PIM_PATH, "sync", "--watch", "--interval", interval}, WatchOut(),
                            folder_.Path() + "/watch.err");
    ASSERT_TRUE(Rows(1)) << trust::ReadFile(folder_.Path() + "/tivvel.err");
  }
  void TearDown() override {
    if (watcher_ > 0) {
      kill(watcher_, SIGTERM);
      EXPECT_EQ(trust::WaitAtMost(watcher_, 60), 0);
    }
    if (tivvel_ > 0) {
      kill(-tivvel_, SIGKILL);
      trust::Wait(tivvel_);
    }
  }

  std::string WatchOut() const { return folder_.Path() + "/watch.out"; }
  // Whether Tivvel's list comes to hold wanted rows.
  bool Rows(int wanted) {
    return Eventually([&] { return trust::TivvelRows(tivvel_, folder_.Path()) == wanted; });
  }
  // Types text into Tivvel's list and Enter, as a user adds a task.
  void TypeTask(const std::string& text) {
    for (std::vector<std::string> command : {std::vector<std::string>{"type", text}, {"key", "Enter"}}) {
      command.insert(command.begin(), {TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel_)});
      trust::Output spy = trust::Run(command, folder_.Path());
      ASSERT_EQ(spy.code, 0) << spy.out;
    }
  }

  pid_t tivvel_ = -1, watcher_ = -1;
};

// What sync --watch brings from the server shows in Tivvel's list at once.
TEST_P(OpenProgramTest, ShowsWhatTheWatchBrings) {
  Open("1");
  OkOn('B', {"tasks", "add", "Sent from B"});
  OkOn('B', {"tasks", "add", "Also from B"});
  Sync('B');
  EXPECT_TRUE(Rows(3)) << Read(WatchOut());
}

// A task typed into Tivvel is sent by the watch's next pass: with the
// interval an hour, only the pass that Tivvel's commit starts can send it.
TEST_P(OpenProgramTest, ATaskTypedIntoTheProgramIsOnTheServerAfterTheWatchsNextPass) {
  Open("3600");
  ASSERT_TRUE(Eventually([&] { return Read(WatchOut()).find("home: received 0, sent 1,") != std::string::npos; }))
      << Read(WatchOut());
  TypeTask("Typed in Tivvel");
  ASSERT_TRUE(Rows(2));
  EXPECT_TRUE(Eventually([&] {
    Sync('B');
    return OkOn('B', {"tasks", "list"}).find("\tTyped in Tivvel") != std::string::npos;
  })) << Read(WatchOut());
  JudgeServer('A');
}

INSTANTIATE_TEST_SUITE_P(Servers, OpenProgramTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

// An item the server will not take is reported and skipped with what to do;
// the rest syncs, and the item is sent by the first sync after the refusal
// ends. Radicale refuses by itself (its size limit, a read-only list) or a
// front before either server answers the item's PUT so.
struct Refusal {
  std::string name;
  int frontStatus;      // the front's answer to the item's PUT (0: no front)
  size_t largestBody;   // Radicale's largest request (0: its default)
  bool readOnly;        // the list read-only for the user, once B has sent a task
  const char* summary;  // how A's pass begins
  const char* reason;   // the server's answer to the refused item, as told
  const char* advice;   // what the message says to do
  ServerKind server = ServerKind::kRadicale;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// The refusals of Radicale's own stay Radicale's: Xandikos has neither a
// size limit nor rights of its own. The front's are met before either.
std::vector<Refusal> Refusals() {
  std::vector<Refusal> all = {
      {"TooLarge", 0, 2000, false, "received 0, sent 1,", "takes nothing this large (413", "shorten it"},
      {"ReadOnlyList", 0, 0, true, "received 1, sent 0,", "forbids this (403 Forbidden)", "does the user have access"},
  };
  const Refusal byTheFront[] = {
      {"Conflict", 409, 0, false, "received 0, sent 1,",
       "refused it as in conflict with what it holds (409 Conflict)", "the server's log says why"},
      {"UnsupportedType", 415, 0, false, "received 0, sent 1,",
       "does not take this kind of item (415 Unsupported Media Type)", "check that the account's list takes tasks"},
      {"NoRoom", 507, 0, false, "received 0, sent 1,", "has no room left (507 Insufficient Storage)",
       "free space on the server"},
  };
  for (ServerKind kind : {ServerKind::kRadicale, ServerKind::kXandikos})
    for (Refusal refusal : byTheFront) {
      refusal.name += ServerName(kind);
      refusal.server = kind;
      all.push_back(refusal);
    }
  return all;
}

class RefusedItemTest : public DevicesTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  // The UID of the task of that subject on device.
  std::string Uid(char device, const std::string& subject) {
    std::string json = OkOn(device, {"tasks", "list", "--json"});
    std::smatch m;
    std::regex task("\\{[^{}]*\"uid\": \"([^\"]+)\"[^{}]*\"subject\": \"" + subject + "\"");
    EXPECT_TRUE(std::regex_search(json, m, task)) << json;
    return m.empty() ? "" : m[1].str();
  }
};

TEST_P(RefusedItemTest, IsSkippedWithItsReasonAndTheRestSyncs) {
  const Refusal& refusal = GetParam();
  if (refusal.frontStatus) BeginBehindFront(refusal.server);
  else Begin(refusal.server, refusal.largestBody);
  std::string other = refusal.readOnly ? "From B" : "Short one";
  if (refusal.readOnly) {
    OkOn('B', {"tasks", "add", other});
    Sync('B');
    server_->ReadOnly("tasks");
  } else {
    OkOn('A', {"tasks", "add", other});
  }
  OkOn('A', {"tasks", "add", "Refused one", "--note", std::string(3000, 'x')});
  if (refusal.frontStatus) front_->Refuse(Uid('A', "Refused one") + ".ics", refusal.frontStatus);
  ToolResult r = On('A', {"sync"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out.rfind(std::string("home: ") + refusal.summary, 0), 0u) << r.out;
  EXPECT_NE(r.out.find(std::string("skipped \"Refused one\": the server ") + refusal.reason), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(refusal.advice), std::string::npos) << r.out;
  // Everything but the refused item is on both devices.
  Sync('B');
  for (char device : {'A', 'B'}) EXPECT_NE(OkOn(device, {"tasks", "list"}).find("\t" + other + "\t"), std::string::npos);
  EXPECT_EQ(OkOn('B', {"tasks", "list"}).find("Refused one"), std::string::npos);
  ToolResult again = On('A', {"sync", "--json"});
  EXPECT_EQ(again.exit, 1);
  // Python's JSON reader takes the report and finds the item skipped, and why.
  std::string json = folder_.Path() + "/report.json";
  std::ofstream(json) << again.out;
  ToolResult read = RunProgram(
      "/usr/bin/python3",
      {"-c", "import json, sys; r = json.load(open(sys.argv[1]))[0]; "
             "assert r['account'] == 'home' and r['sent'] == 0 and r['failure'] is None, r; "
             "assert [s['item'] for s in r['skipped']] == ['\"Refused one\"'], r; "
             "assert sys.argv[2] in r['skipped'][0]['what'], r",
       json, refusal.reason},
      folder_.Path());
  EXPECT_EQ(read.exit, 0) << read.err << again.out;

  // The refusal over (or, for the size, the task made smaller as told), the
  // next sync sends it.
  if (refusal.frontStatus) front_->StopRefusing();
  if (refusal.readOnly) server_->ReadOnly("tasks", false);
  if (refusal.largestBody) OkOn('A', {"tasks", "set", Oid('A', "Refused one"), "--note", "short now"});
  EXPECT_EQ(Sync('A'), "home: received 0, sent 1, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('B'), "home: received 1, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('B'), Tasks('A'));
  JudgeServer('B');
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedItemTest, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return info.param.name; });

// Xandikos keeps its collections in git, where an item no client would send
// can be put; it serves it as it is.
TEST_F(DevicesTest, AnItemThatIsNotICalendarIsSkippedWithItsReason) {
  Begin(ServerKind::kXandikos);
  std::string folder = server_->XandikosFolder("calendar");
  std::ofstream(folder + "/broken.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:broken\r\n"
                                           "this is no content line\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  std::ofstream(folder + "/meeting.ics") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VEVENT\r\n"
                                            "UID:meeting\r\nDTSTAMP:20261201T090000Z\r\nDTSTART:20261228T090000Z\r\n"
                                            "SUMMARY:An event\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  ASSERT_EQ(RunQuietly({"/usr/bin/git", "-C", folder, "add", "broken.ics", "meeting.ics"}, folder_.Path() + "/git.log"), 0);
  ASSERT_EQ(RunQuietly({"/usr/bin/git", "-C", folder, "-c", "user.name=test", "-c", "user.email=test@example.org",
                        "commit", "-qm", "items"},
                       folder_.Path() + "/git.log"),
            0);
  OkOn('A', {"tasks", "add", "Fine one"});
  ToolResult r = On('A', {"sync"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.out.find("home: received 0, sent 1,"), std::string::npos) << r.out;
  // The event is not a task and is left alone; the broken item is named.
  EXPECT_NE(r.out.find("skipped 1\n  skipped /user/calendars/calendar/broken.ics: not a task this sync reads"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("meeting"), std::string::npos) << r.out;
  ToolResult b = On('B', {"sync"});
  EXPECT_EQ(b.exit, 1);
  EXPECT_NE(b.out.find("home: received 1, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 1\n"),
            std::string::npos)
      << b.out;
  EXPECT_NE(OkOn('B', {"tasks", "list"}).find("\tFine one"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Servers, TwoDevicesTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
