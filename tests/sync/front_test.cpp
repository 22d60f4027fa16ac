// Syncing through a real front server (Apache httpd before Radicale or
// Xandikos) that asks for Digest auth and compresses its answers: what it
// logged shows how tivvel-pim spoke to it.
#include <filesystem>
#include <regex>
#include "sync/devices_fixture.h"

namespace {

struct LoggedRequest {
  std::string method, path;
  int status = 0;
  std::string encoding;        // of the answer's body: "-" when none
  std::string authorization;   // as sent: "-" when none
  std::string depth;           // the Depth header: "-" when none
};

std::vector<LoggedRequest> Requests(const std::string& accessLog) {
  static const std::regex line("\"(\\S+) (\\S+) [^\"]*\" (\\d+) (\\S+) \\S+ \"(.*)\" (\\S+)");
  std::vector<LoggedRequest> requests;
  std::istringstream lines(accessLog);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(text, m, line)) << text;
    if (!m.empty()) requests.push_back({m[1], m[2], std::stoi(m[3]), m[4], m[5], m[6]});
  }
  return requests;
}

class FrontTest : public DevicesTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    SyncToolTest::SetUp();
    BeginBehindFront(GetParam());
  }
  // Three tasks made on A, on both devices after a sync of each.
  void SyncThreeTasks() {
    for (const char* subject : {"Buy milk", "Call mum", "Water plants"})
      OkOn('A', {"tasks", "add", subject, "--note", std::string("about ") + subject});
    EXPECT_EQ(Sync('A'), "home: received 0, sent 3, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
    EXPECT_EQ(Sync('B'), "home: received 3, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
    EXPECT_EQ(Tasks('B'), Tasks('A'));
  }
};

TEST_P(FrontTest, TwoDevicesSyncWithDigestAndThePasswordGoesNowhere) {
  SyncThreeTasks();
  At("2026-12-24T11:00");
  OkOn('B', {"tasks", "set", Oid('B', "Buy milk"), "--subject", "Buy oat milk"});
  OkOn('B', {"tasks", "delete", Oid('B', "Call mum")});
  EXPECT_EQ(Sync('B'), "home: received 0, sent 1, deleted 0 here and 1 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('A'), "home: received 1, sent 0, deleted 1 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('A'), Tasks('B'));
  std::string accessLog = front_->AccessLog();
  JudgeServer('A');

  // Every request let in carried a Digest login. Each run meets one
  // challenge, on its first request; the requests after it answer the same
  // challenge, so no write met a 401 (a PUT's body sent for nothing).
  for (const LoggedRequest& r : Requests(accessLog)) {
    SCOPED_TRACE(r.method + " " + r.path);
    if (r.status != 401) {
      EXPECT_EQ(r.authorization.rfind("Digest username=\\\"alice\\\"", 0), 0u) << r.authorization;
    }
    if (r.method == "PUT" || r.method == "DELETE") {
      EXPECT_NE(r.status, 401);
    }
  }
  // Nor is the password, or a Basic login made of it, in anything the front
  // saw or logged, nor in what the devices wrote or showed.
  std::vector<std::string> seen = {accessLog, front_->ErrorLog(), Read(ConfigFile()), server_->Log()};
  for (const ToolResult& r : {On('A', {"sync", "list", "--json"}), On('A', {"sync", "status"}), On('B', {"sync"})})
    seen.insert(seen.end(), {r.out, r.err});
  for (const auto& file : std::filesystem::directory_iterator(folder_.Path()))
    if (file.path().filename().string().rfind("device-", 0) == 0) seen.push_back(Read(file.path()));
  const std::string basic = "YWxpY2U6d29uZGVybGFuZC03";   // base64 of alice:wonderland-7
  for (const std::string& text : seen) {
    EXPECT_EQ(text.find(DavServer::kPassword), std::string::npos) << text.substr(0, 2000);
    EXPECT_EQ(text.find(basic), std::string::npos) << text.substr(0, 2000);
  }
}

// Through /.well-known/caldav (the server's redirect, which the front
// rewrites to its own URL), the principal and the home, each asking for Digest.
TEST_P(FrontTest, TheTaskListIsFoundFromTheFrontsRoot) {
  ToolResult added = Add("found", front_->Root() + ".well-known/caldav", *server_);
  EXPECT_EQ(added.exit, 0) << added.err;
  EXPECT_NE(added.out.find(list_), std::string::npos) << added.out;
}

TEST_P(FrontTest, AWrongPasswordIsNamedWhenSyncing) {
  OkOn('A', {"tasks", "add", "Buy milk"});
  PasswordFile(0600, "not-the-password");   // the account's password file, changed since
  ToolResult r = On('A', {"sync"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_EQ(r.out, "home: not synced: the server refused the user name or password (401 Unauthorized) (" + list_ +
                       "): check --user and the password file or command\n");
  EXPECT_EQ(front_->AccessLog().find("PUT"), std::string::npos);
}

// The front compresses whatever it sends when the client accepts gzip; what
// the server answered reached it uncompressed (FrontServer).
TEST_P(FrontTest, AnswersComeCompressedAndTheTasksAreRight) {
  SyncThreeTasks();
  int compressed = 0;
  for (const LoggedRequest& r : Requests(front_->AccessLog())) {
    if (r.status != 207) continue;   // a WebDAV answer of XML: every listing, report and fetch
    EXPECT_EQ(r.encoding, "gzip") << r.method << " " << r.path;
    ++compressed;
  }
  EXPECT_GE(compressed, 4);
  JudgeServer('B');   // (which asks for no compression)
}

// The front as a server without sync-tokens: the devices pull by listing
// the list's ETags (PROPFIND Depth 1) and fetching what changed.
class TokenlessFrontTest : public DevicesTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    SyncToolTest::SetUp();
    BeginBehindFront(GetParam(), /*withoutSyncTokens=*/true);
  }
  // The requests logged since the log held logged bytes, less the Digest
  // challenges met on the way.
  std::vector<LoggedRequest> RequestsSince(size_t logged) const {
    std::vector<LoggedRequest> answered;
    for (const LoggedRequest& r : Requests(front_->AccessLog().substr(logged)))
      if (r.status != 401) answered.push_back(r);
    return answered;
  }
};

// What the front hides, asked of the list by curl: no token and no
// sync-collection report, the other reports still offered.
TEST_P(TokenlessFrontTest, TheListOffersNeitherATokenNorTheReport) {
  ToolResult r = RunProgram(
      "/usr/bin/curl",
      {"-sS", "--compressed", "--digest", "-u", std::string(DavServer::kUser) + ":" + DavServer::kPassword, "-X",
       "PROPFIND", "-H", "Depth: 0", "-H", "Content-Type: application/xml", "--data",
       "<?xml version=\"1.0\"?><D:propfind xmlns:D=\"DAV:\"><D:prop><D:sync-token/><D:supported-report-set/>"
       "</D:prop></D:propfind>",
       list_},
      folder_.Path());
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("calendar-multiget"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("sync-token>"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("sync-collection"), std::string::npos) << r.out;
}

TEST_P(TokenlessFrontTest, ChangesOnEitherSideReachTheOtherByTheETagListing) {
  for (const char* subject : {"Buy milk", "Call mum", "Water plants", "Feed cat"})
    OkOn('A', {"tasks", "add", subject});
  EXPECT_EQ(Sync('A'), "home: received 0, sent 4, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('B'), "home: received 4, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");

  // An add, an edit and a delete on each side, of different tasks.
  At("2026-12-24T11:00");
  OkOn('B', {"tasks", "add", "Post letters"});
  OkOn('B', {"tasks", "set", Oid('B', "Water plants"), "--subject", "Water the plants", "--note", "the ferns too"});
  OkOn('B', {"tasks", "delete", Oid('B', "Call mum")});
  EXPECT_EQ(Sync('B'), "home: received 0, sent 2, deleted 0 here and 1 there, merged 0, conflicts 0, skipped 0\n");
  At("2026-12-24T12:00");
  OkOn('A', {"tasks", "add", "Pay rent"});
  OkOn('A', {"tasks", "set", Oid('A', "Buy milk"), "--subject", "Buy oat milk"});
  OkOn('A', {"tasks", "delete", Oid('A', "Feed cat")});
  EXPECT_EQ(Sync('A'), "home: received 2, sent 2, deleted 1 here and 1 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Sync('B'), "home: received 2, sent 0, deleted 1 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  EXPECT_EQ(Tasks('B'), Tasks('A'));
  EXPECT_EQ(Tasks('A').size(), 4u);
  JudgeServer('B');

  // A quiet pass asks the token (there is none) and lists the ETags, all as
  // agreed: nothing is fetched or sent.
  size_t logged = front_->AccessLog().size();
  EXPECT_EQ(Sync('A'), "home: received 0, sent 0, deleted 0 here and 0 there, merged 0, conflicts 0, skipped 0\n");
  std::vector<std::string> quiet;
  for (const LoggedRequest& r : RequestsSince(logged)) quiet.push_back(r.method + " " + r.depth);
  EXPECT_EQ(quiet, (std::vector<std::string>{"PROPFIND 0", "PROPFIND 1"}));

  // No sync-collection was asked: the only reports were multigets (Depth 1),
  // and every one was answered.
  int reports = 0;
  for (const LoggedRequest& r : RequestsSince(0)) {
    if (r.method != "REPORT") continue;
    ++reports;
    EXPECT_EQ(r.depth, "1") << r.path;
    EXPECT_EQ(r.status, 207) << r.path;
  }
  EXPECT_GE(reports, 3);
}

INSTANTIATE_TEST_SUITE_P(Servers, FrontTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });
INSTANTIATE_TEST_SUITE_P(Servers, TokenlessFrontTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
