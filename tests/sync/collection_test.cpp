// A collection's operations against the real servers: writes are
// conditional, a lost race is a 412, changes and removals come back through
// sync-collection, and each refusal carries its status.
#include <algorithm>
#include <regex>
#include "sync/collection.h"
#include "sync/dav_server.h"
#include "temp_folder.h"

namespace {

using namespace tivvel::sync;

// Two bodies with the same uid differ only in SUMMARY, since DTSTAMP is fixed. Both arguments go
// in unescaped, so they must hold no comma, semicolon, backslash or line break.
std::string Todo(const std::string& uid, const std::string& summary) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid +
         "\r\nDTSTAMP:20261224T120000Z\r\nSUMMARY:" + summary + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

class CollectionTest : public ::testing::TestWithParam<ServerKind> {
 protected:
  // The order matters: Start picks the port that MakeCalendar's URL contains. Credentials stay
  // empty for a server without a login.
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    url_ = server_.MakeCalendar("tasks");
    if (server_.NeedsLogin()) credentials_ = {DavServer::kUser, DavServer::kPassword, ""};
  }
  // Declared before server_, whose initializer reads its path; destruction runs in reverse, so the
  // server is stopped while its folder still exists.
  TempFolder folder_;
  DavServer server_{GetParam(), folder_.Path()};
  std::string url_;
  HttpCredentials credentials_;
};

// Compares hrefs as exact strings, so the server's listing must spell a path just as NewHref does.
bool Has(const std::vector<RemoteItem>& items, const std::string& href) {
  return std::any_of(items.begin(), items.end(), [&](const RemoteItem& i) { return i.href == href; });
}

TEST_P(CollectionTest, WritesAreConditionalAndChangesComeBackBySyncToken) {
  HttpClient http(credentials_);
  Collection tasks(http, url_);
  // The token the collection names is the one sync-collection gives, so
  // that a pass finds in the cheaper request that nothing changed.
  std::string token;
  ASSERT_TRUE(tasks.SyncToken(&token).Ok());
  EXPECT_FALSE(token.empty());
  CollectionChanges start;
  // An empty token asks for the state from the beginning. start.token is the baseline for the
  // incremental request further down.
  ASSERT_TRUE(tasks.SyncCollection("", &start).Ok());
  EXPECT_TRUE(start.changed.empty());
  EXPECT_EQ(start.token, token);

  std::string href = tasks.NewHref("a b/c@example");
  // Not a plain name (a '/' would make it a folder): a name made from it, the same each time.
  EXPECT_TRUE(std::regex_match(href, std::regex(".*/tivvel-[0-9a-f]{16}\\.ics"))) << href;
  EXPECT_EQ(href, tasks.NewHref("a b/c@example"));
  EXPECT_EQ(tasks.NewHref("1234-abcd@example.org"), url_.substr(url_.find('/', 8)) + "1234-abcd@example.org.ics");
  // An empty ETag means create only, which is why the same call repeated below gets 412.
  PutOutcome made = tasks.Put(href, Todo("a b/c@example", "first"), "");
  ASSERT_TRUE(made.Ok()) << made.error;
  EXPECT_EQ(tasks.Put(href, Todo("a b/c@example", "again"), "").status, 412);   // it exists
  if (made.etag.empty()) {   // a server may leave it to be fetched
    std::vector<RemoteItem> listed;
    ASSERT_TRUE(tasks.ListItems(&listed).Ok());
    ASSERT_EQ(listed.size(), 1u);
    made.etag = listed[0].etag;
  }
  // made.etag is deliberately not updated after this write: it serves as the outdated ETag for the
  // next Put and for the first Delete.
  PutOutcome changed = tasks.Put(href, Todo("a b/c@example", "second"), made.etag);
  ASSERT_TRUE(changed.Ok()) << changed.error;
  PutOutcome stale = tasks.Put(href, Todo("a b/c@example", "lost"), made.etag);
  EXPECT_EQ(stale.status, 412);
  EXPECT_FALSE(stale.Ok());

  std::vector<RemoteItem> listed;
  ASSERT_TRUE(tasks.ListItems(&listed).Ok());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].href, href);
  std::string current = listed[0].etag;
  EXPECT_NE(current, made.etag);

  std::string missing = tasks.NewHref("never-made");
  std::vector<RemoteItem> fetched;
  // An item that does not exist fails only its own entry, not the whole request. The loop matches
  // by href because the order of the answers is not assumed.
  ASSERT_TRUE(tasks.Fetch({href, missing}, &fetched).Ok());
  ASSERT_EQ(fetched.size(), 2u);
  for (const RemoteItem& item : fetched) {
    if (item.href == href) {
      EXPECT_EQ(item.status, 200);
      EXPECT_EQ(item.etag, current);
      // Also shows that the refused "lost" write left the item untouched.
      EXPECT_NE(item.calendarData.find("SUMMARY:second"), std::string::npos) << item.calendarData;
    } else {
      EXPECT_EQ(item.href, missing);
      EXPECT_EQ(item.status, 404);
    }
  }

  CollectionChanges since;
  ASSERT_TRUE(tasks.SyncCollection(start.token, &since).Ok());
  EXPECT_TRUE(Has(since.changed, href));
  EXPECT_TRUE(since.removed.empty());
  EXPECT_FALSE(since.tokenRefused);
  ASSERT_TRUE(tasks.SyncToken(&token).Ok());
  // Nothing is written between the two requests, so both must name the same state.
  EXPECT_EQ(token, since.token);
  EXPECT_NE(token, start.token);

  // The outdated ETag must leave the item in place, or the Delete with the current one would fail.
  EXPECT_EQ(tasks.Delete(href, made.etag).status, 412);
  DavOutcome deleted = tasks.Delete(href, current);
  EXPECT_TRUE(deleted.Ok()) << deleted.error;
  CollectionChanges after;
  ASSERT_TRUE(tasks.SyncCollection(since.token, &after).Ok());
  // A deleted item is reported as removed only, not as changed too.
  EXPECT_FALSE(Has(after.changed, href));
  EXPECT_NE(std::find(after.removed.begin(), after.removed.end(), href), after.removed.end());
}

TEST_P(CollectionTest, AForgottenTokenGivesAFullListing) {
  HttpClient http(credentials_);
  Collection tasks(http, url_);
  std::string href = tasks.NewHref("kept");
  ASSERT_TRUE(tasks.Put(href, Todo("kept", "kept"), "").Ok());
  CollectionChanges changes;
  // Neither value was handed out by the server under test; the form depends on the server kind.
  std::string forgotten = GetParam() == ServerKind::kRadicale ? "http://radicale.org/ns/sync/0123456789abcdef"
                                                               : "0123456789abcdef0123456789abcdef01234567";
  // The call succeeds despite the refused token: the same call brings the listing, and
  // tokenRefused tells the caller that it is not an increment.
  DavOutcome outcome = tasks.SyncCollection(forgotten, &changes);
  ASSERT_TRUE(outcome.Ok()) << outcome.error;
  EXPECT_TRUE(changes.tokenRefused);
  EXPECT_TRUE(Has(changes.changed, href));
}

TEST_P(CollectionTest, AnItemThatIsNotICalendarIsRefusedWithItsStatus) {
  HttpClient http(credentials_);
  Collection tasks(http, url_);
  PutOutcome refused = tasks.Put(tasks.NewHref("junk"), "this is not iCalendar\r\n", "");
  // Any 4xx passes, so the servers need not agree on one status.
  EXPECT_GE(refused.status, 400) << refused.error;
  EXPECT_LT(refused.status, 500) << refused.error;
  EXPECT_FALSE(refused.error.empty());
}

// Runs each test once per server. The suffix comes from ServerName, giving names that end in
// /Radicale or /Xandikos; googletest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Servers, CollectionTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
