// The sync pass against the real servers while another client writes to the
// same items: a lost race (412) is fetched, merged and sent again.
#include <fstream>
#include "pim/store.h"
#include "pim/sync_state.h"
#include "sync/dav_server.h"
#include "sync/engine.h"
#include "temp_folder.h"

namespace {

using namespace tivvel::sync;

class EngineTest : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    setenv("TIVVEL_CLOCK", "2026-12-24T10:00", 1);
    ASSERT_TRUE(server_.Start());
    account_.name = "home";
    account_.collection = account_.url = server_.MakeCalendar("tasks");
    if (server_.NeedsLogin()) credentials_ = {DavServer::kUser, DavServer::kPassword, ""};
    HRESULT hr;
    std::string message;
    store_ = pim::Store::Open(folder_.Path() + "/pim.sqlite", &hr, &message);
    ASSERT_TRUE(store_) << message;
    state_ = std::make_unique<pim::SyncState>(store_);
  }

  SyncReport Pass(std::function<void(long, long)> progress = nullptr, int* requests = nullptr) {
    HttpClient http(credentials_);
    SyncOptions options;
    options.progress = std::move(progress);
    SyncReport report;
    SyncAccount(*state_, http, account_, options, &report);
    EXPECT_TRUE(report.failure.empty()) << report.failure;
    if (requests) *requests = http.RequestsSent();
    return report;
  }

  LONG Create(const char16_t* subject) {
    pim::TaskFields fields;
    fields.subject = subject;
    LONG oid = 0;
    EXPECT_EQ(store_->CreateTask(fields, &oid), S_OK);
    return oid;
  }

  // curl, as another client: the item at href (a path) read, or written.
  std::vector<std::string> Curl(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/curl", "-sf"});
    if (server_.NeedsLogin()) args.insert(args.end(), {"-u", std::string(DavServer::kUser) + ":" + DavServer::kPassword});
    return args;
  }
  std::string Get(const std::string& href) {
    std::string file = folder_.Path() + "/item.ics";
    EXPECT_EQ(RunQuietly(Curl({"-o", file, server_.Root() + href.substr(1)}), folder_.Path() + "/curl.log"), 0);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& href, const std::string& text) {
    std::string file = folder_.Path() + "/put.ics";
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_EQ(RunQuietly(Curl({"-T", file, "-H", "Content-Type: text/calendar", server_.Root() + href.substr(1)}),
                         folder_.Path() + "/curl.log"),
              0);
  }

  TempFolder folder_;
  DavServer server_{GetParam(), folder_.Path()};
  Account account_;
  HttpCredentials credentials_;
  std::shared_ptr<pim::Store> store_;
  std::unique_ptr<pim::SyncState> state_;
};

TEST_P(EngineTest, AnItemChangedOnTheServerDuringThePassIsMergedAndSentAgain) {
  Create(u"First");
  LONG second = Create(u"Second");
  SyncReport first = Pass();
  EXPECT_EQ(first.sent, 2);
  pim::TaskRecord record;
  pim::TaskInterchange interchange;
  ASSERT_EQ(store_->GetTask(second, &record, &interchange), S_OK);
  pim::SyncItemState item;
  ASSERT_EQ(state_->GetItem("home", interchange.uid, &item), S_OK);

  // Another client adds a task, so that the pass has one to receive...
  std::string path = account_.collection.substr(account_.collection.find('/', 8));
  Put(path + "elsewhere.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//EN\r\nBEGIN:VTODO\r\nUID:elsewhere\r\n"
                              "DTSTAMP:20261224T100000Z\r\nSUMMARY:From elsewhere\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  // ...and, once it has, renames the second task while this store moves its due day.
  pim::TaskFields due;
  due.due = 46390;   // 2027-01-03
  ASSERT_EQ(store_->UpdateTask(second, pim::kDue, due, nullptr, nullptr), S_OK);
  bool renamed = false;
  SyncReport report = Pass([&](long, long) {
    if (renamed) return;
    renamed = true;
    std::string text = Get(item.href);
    size_t at = text.find("SUMMARY:Second");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 14, "SUMMARY:Second\\, renamed elsewhere");
    Put(item.href, text);
  });

  EXPECT_TRUE(renamed);
  EXPECT_EQ(report.sent, 1);
  EXPECT_EQ(report.received, 2);   // the new task, and the rename merged in
  EXPECT_EQ(report.merged, 1);
  EXPECT_EQ(report.conflicts, 0);
  EXPECT_TRUE(report.Clean());
  ASSERT_EQ(store_->GetTask(second, &record, nullptr), S_OK);
  EXPECT_EQ(record.fields.subject, u"Second, renamed elsewhere");
  EXPECT_EQ(record.fields.due, 46390);
  std::string stored = Get(item.href);
  EXPECT_NE(stored.find("SUMMARY:Second\\, renamed elsewhere"), std::string::npos) << stored;
  EXPECT_NE(stored.find("DUE;VALUE=DATE:20270103"), std::string::npos) << stored;
}

// A pass asks for the list's token, and for the changes only when the token
// moved on: one request when nothing changed (after the round that finds how
// Radicale wants the password), and the changes of another device or of
// this store are never missed for it.
TEST_P(EngineTest, APassAsksForChangesOnlyWhenTheTokenMovedOn) {
  LONG mine = Create(u"Mine");
  Create(u"Another");
  EXPECT_EQ(Pass().sent, 2);
  int login = server_.NeedsLogin() ? 1 : 0, requests = 0;
  SyncReport quiet = Pass(nullptr, &requests);
  EXPECT_EQ(quiet.received + quiet.sent, 0);
  EXPECT_EQ(requests, login + 1);

  // Another device renames a task: the token, the changes, the task.
  pim::TaskRecord record;
  pim::TaskInterchange interchange;
  ASSERT_EQ(store_->GetTask(mine, &record, &interchange), S_OK);
  pim::SyncItemState item;
  ASSERT_EQ(state_->GetItem("home", interchange.uid, &item), S_OK);
  std::string text = Get(item.href);
  size_t at = text.find("SUMMARY:Mine");
  ASSERT_NE(at, std::string::npos) << text;
  Put(item.href, text.replace(at, 12, "SUMMARY:Renamed elsewhere"));
  SyncReport pulled = Pass(nullptr, &requests);
  EXPECT_EQ(pulled.received, 1);
  EXPECT_EQ(requests, login + 3);
  ASSERT_EQ(store_->GetTask(mine, &record, nullptr), S_OK);
  EXPECT_EQ(record.fields.subject, u"Renamed elsewhere");
  EXPECT_EQ(Pass(nullptr, &requests).received, 0);
  EXPECT_EQ(requests, login + 1);

  // A change here: the token, the PUT, and the changes after it, so that the
  // token kept is from after this store's own write.
  pim::TaskFields note;
  note.note = u"a note from here";
  ASSERT_EQ(store_->UpdateTask(mine, pim::kNote, note, nullptr, nullptr), S_OK);
  EXPECT_EQ(Pass(nullptr, &requests).sent, 1);
  EXPECT_EQ(requests, login + 3);
  EXPECT_NE(Get(item.href).find("DESCRIPTION:a note from here"), std::string::npos);
  SyncReport after = Pass(nullptr, &requests);
  EXPECT_EQ(after.received + after.sent, 0);
  EXPECT_EQ(requests, login + 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, EngineTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
