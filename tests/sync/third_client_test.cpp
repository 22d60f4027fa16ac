// A third client that no one here wrote: todoman's tasks in a vdir, sent to
// the server and back by vdirsyncer, meet Tivvel's through the server, and
// what either side does not know of a task comes back intact.
#include <filesystem>
#include <regex>
#include "sync/sync_tool_fixture.h"

namespace {

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one SyncToolTest already has.
class ThirdClientTest : public SyncToolTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    // Comes first because it points the configuration folder and the store into the temporary
    // folder, which the "sync add" below writes to.
    SyncToolTest::SetUp();
    setenv("TIVVEL_CLOCK", "2026-12-24T10:00", 1);
    // The fixture's servers_ owns the server through a unique_ptr, so this pointer stays valid
    // even if that vector grows.
    server_ = &Serve(GetParam());
    // On Radicale the list has to be made first; on the other server the test uses the one at
    // "calendar/" under the user's home.
    list_ = GetParam() == ServerKind::kRadicale ? server_->MakeCalendar("tasks") : server_->Home() + "calendar/";
    ToolResult added = Add("home", list_, *server_);
    ASSERT_EQ(added.exit, 0) << added.err;
    std::string base = folder_.Path();
    std::filesystem::create_directories(base + "/lists/tasks");
    std::filesystem::create_directories(base + "/vdirsyncer-status");
    std::ofstream config(base + "/vdirsyncer.conf");
    // With collections = null, vdirsyncer pairs the two storages directly, so the folder
    // lists/tasks mirrors the very list that Tivvel syncs with.
    config << "[general]\nstatus_path = \"" << base << "/vdirsyncer-status/\"\n"
           << "[pair tasks]\na = \"local\"\nb = \"remote\"\ncollections = null\n"
           << "[storage local]\ntype = \"filesystem\"\npath = \"" << base << "/lists/tasks/\"\nfileext = \".ics\"\n"
           << "[storage remote]\ntype = \"caldav\"\nurl = \"" << list_ << "\"\n";
    if (server_->NeedsLogin())
      config << "username = \"" << DavServer::kUser << "\"\npassword.fetch = [\"command\", \"cat\", \"" << PasswordFile(0600)
             << "\"]\n";
    config.close();
    std::ofstream(base + "/todoman.py") << "path = \"" << base << "/lists/*\"\ncache_path = \"" << base
                                        << "/todoman.sqlite3\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                                        << "default_list = \"tasks\"\ndefault_due = 0\n";
  }

  // Hands back the result unchecked; the callers assert on the exit code, since nothing after a
  // failed run would mean anything.
  ToolResult Vdirsyncer(const std::string& command) {
    return RunProgram("/usr/bin/vdirsyncer", {"-c", folder_.Path() + "/vdirsyncer.conf", command}, folder_.Path(),
                      "/dev/null");
  }
  std::string Todoman(std::vector<std::string> args) {
    args.insert(args.begin(), {"--config", folder_.Path() + "/todoman.py"});
    ToolResult r = RunProgram("/usr/bin/todoman", args, folder_.Path());
    EXPECT_EQ(r.exit, 0) << r.err << r.out;
    return r.out;
  }

  DavServer* server_ = nullptr;
  std::string list_;
};

TEST_P(ThirdClientTest, TodomansTasksAndTivvelsMeetWithWhatEachKeeps) {
  std::string original = folder_.Path() + "/extras.ics";
  // LOCATION, the X- property with its parameter, RELATED-TO and the alarm are the parts that must
  // survive the round trip. The file stays on disk as the reference for the comparison at the end.
  std::ofstream(original) << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//elsewhere//EN\r\nBEGIN:VTODO\r\n"
                             "UID:kept-1@example.org\r\nDTSTAMP:20261201T090000Z\r\nSUMMARY:With extras\r\n"
                             "LOCATION:Office\r\nX-CUSTOM;X-PART=1:keep me\r\nRELATED-TO:parent-7@example.org\r\n"
                             "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                             "END:VTODO\r\nEND:VCALENDAR\r\n";
  Ok({"import", original});
  Ok({"tasks", "add", "From Tivvel", "--due", "2026-12-28"});
  Ok({"sync"});

  // vdirsyncer refuses to sync a pair it has not discovered yet.
  ToolResult discovered = Vdirsyncer("discover");
  ASSERT_EQ(discovered.exit, 0) << discovered.out << discovered.err;
  ToolResult synced = Vdirsyncer("sync");
  ASSERT_EQ(synced.exit, 0) << synced.out << synced.err;
  std::string listing = Todoman({"--porcelain", "list"});
  EXPECT_NE(listing.find("\"summary\": \"From Tivvel\""), std::string::npos) << listing;
  EXPECT_NE(listing.find("\"due\": "), std::string::npos) << listing;
  EXPECT_NE(listing.find("\"location\": \"Office\""), std::string::npos) << listing;

  Todoman({"new", "-l", "tasks", "From todoman"});
  std::smatch id;
  // [^}]* cannot leave the JSON object it started in, so the id belongs to "With extras" and not
  // to a task listed before it. The match points into listing, which therefore has to outlive id.
  ASSERT_TRUE(std::regex_search(listing, id, std::regex("\"id\": (\\d+),[^}]*\"summary\": \"With extras\"")));
  Todoman({"done", id[1]});
  synced = Vdirsyncer("sync");
  ASSERT_EQ(synced.exit, 0) << synced.out << synced.err;

  std::string report = Ok({"sync"});
  EXPECT_NE(report.find("received 2,"), std::string::npos) << report;
  std::string tasks = Ok({"tasks", "list"});
  EXPECT_NE(tasks.find("\topen\tnormal\t-\t-\tonce\tFrom todoman"), std::string::npos) << tasks;
  EXPECT_NE(tasks.find("\tdone\tnormal\t-\t-\tonce\tWith extras"), std::string::npos) << tasks;
  // What neither Tivvel nor todoman shows is still there; what changed is
  // the completion, and what the two write of their own fields (the
  // store's time of creation, an importance as PRIORITY).
  std::string exported = folder_.Path() + "/export.ics";
  Ok({"export", "--output", exported});
  // The properties named after the UID are those allowed to differ between the two files.
  ToolResult judged = RunProgram("/usr/bin/python3",
                                 {TIVVEL_ICAL_JUDGE, "kept", original, exported, "kept-1@example.org", "STATUS",
                                  "COMPLETED", "PERCENT-COMPLETE", "CREATED", "PRIORITY"},
                                 folder_.Path());
  EXPECT_EQ(judged.exit, 0) << judged.out << judged.err;
}

INSTANTIATE_TEST_SUITE_P(Servers, ThirdClientTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

}  // namespace
