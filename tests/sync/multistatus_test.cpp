// The WebDAV answer reader on answers as the servers write them, and on
// answers that try to make it read more than was sent.
#include <gtest/gtest.h>
#include <fstream>
#include "sync/multistatus.h"

namespace {

using namespace tivvel::sync;

// Binary mode keeps the line ends as they are in the file. A seed that cannot be opened comes back
// as an empty string, so the failure shows up in the test that uses it.
std::string Seed(const char* name) {
  std::ifstream file(std::string(TIVVEL_MULTISTATUS_SEEDS) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Multistatus, ReadsPropertiesWhateverThePrefixesAndOnlyThoseFound) {
  // One object serves all three reads. The counts of 1 and then 2 hold only if each read drops
  // what the one before it left.
  Multistatus answer;
  std::string error;
  ASSERT_TRUE(ReadMultistatus(Seed("discovery.xml"), &answer, &error)) << error;
  ASSERT_EQ(answer.resources.size(), 1u);
  const DavResource& r = answer.resources[0];
  EXPECT_EQ(r.href, "/user/");
  EXPECT_EQ(r.currentUserPrincipal, "/user/");
  EXPECT_EQ(r.calendarHomeSet, "/user/calendars/");
  EXPECT_TRUE(r.principal && r.collection && r.calendar);
  EXPECT_EQ(r.components, std::vector<std::string>{"VTODO"});
  EXPECT_TRUE(r.HoldsTasks());
  EXPECT_EQ(r.displayName, "x & y");
  EXPECT_EQ(r.etag, "");   // reported 404: the server has none

  ASSERT_TRUE(ReadMultistatus(Seed("sync-report.xml"), &answer, &error)) << error;
  ASSERT_EQ(answer.resources.size(), 2u);
  // The quotes belong to the etag and are kept.
  EXPECT_EQ(answer.resources[0].etag, "\"1\"");
  EXPECT_EQ(answer.resources[0].calendarData, "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
  // A status of one resource is data: the read as a whole still succeeds.
  EXPECT_EQ(answer.resources[1].status, 404);
  EXPECT_EQ(answer.syncToken, "http://radicale.org/ns/sync/2");

  ASSERT_TRUE(ReadMultistatus(Seed("put-refused.xml"), &answer, &error)) << error;
  EXPECT_EQ(answer.resources[0].status, 412);
  EXPECT_EQ(answer.resources[0].preconditions, std::vector<std::string>{"valid-calendar-data"});
  EXPECT_EQ(answer.resources[0].description, "Not a valid calendar file");
}

TEST(Multistatus, RefusesWhatItDoesNotTake) {
  std::string deep = "<d:multistatus xmlns:d=\"DAV:\"><d:response>";
  // The multistatus and response elements already take two levels, so this many more inside them
  // is past the limit.
  for (int i = 0; i < kDeepestMultistatus; ++i) deep += "<d:x>";
  for (int i = 0; i < kDeepestMultistatus; ++i) deep += "</d:x>";
  deep += "</d:response></d:multistatus>";
  // One byte too many, and nothing but spaces: the "larger than" message shows that size is judged
  // before the content is found not to be XML.
  std::string large(kLargestMultistatus + 1, ' ');
  struct Case {
    const char* what;
    std::string body;
    const char* message;
  } cases[] = {
      {"entities", Seed("entities.xml"), "DTD"},
      {"external subset", "<!DOCTYPE m SYSTEM \"http://127.0.0.1:1/x.dtd\"><m xmlns=\"DAV:\"/>", "DTD"},
      {"deep", deep, "nests deeper"},
      {"large", large, "larger than"},
      {"not XML", "<html><body>Internal error", "not XML"},
      {"another root", "<d:error xmlns:d=\"DAV:\"/>", "not a WebDAV multistatus"},
      {"no namespace", "<multistatus><response/></multistatus>", "not a WebDAV multistatus"},
  };
  // A fresh answer and error for each body, so nothing carries over from the case before.
  for (const Case& c : cases) {
    Multistatus answer;
    std::string error;
    EXPECT_FALSE(ReadMultistatus(c.body, &answer, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // The deep body has already opened a response when it is refused, and even that one must not
    // remain.
    EXPECT_TRUE(answer.resources.empty()) << c.what;
  }
}

TEST(Multistatus, EscapesTextForRequests) {
  // The ampersand is the one to watch: escaped after the others, it would turn &lt; into &amp;lt;.
  EXPECT_EQ(XmlEscape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;");
}

}  // namespace
