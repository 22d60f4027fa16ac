// Sync accounts: finding the task list from the URL a user gives, keeping
// the account without its password, and refusing what is unsafe or unclear.
#include <filesystem>
#include <regex>
#include "sync/sync_tool_fixture.h"

namespace {

class AccountTest : public SyncToolTest, public ::testing::WithParamInterface<ServerKind> {};

std::string Collection(const std::string& listing) {
  std::smatch match;
  return std::regex_search(listing, match, std::regex("\"collection\": \"([^\"]*)\"")) ? match[1].str() : "";
}

TEST_P(AccountTest, TheTaskListIsFoundFromTheServerAndFromItsOwnUrl) {
  DavServer& server = Serve(GetParam());
  // Xandikos makes a calendar of its own (it takes tasks too); Radicale's
  // user has none until one is made.
  std::string list = GetParam() == ServerKind::kRadicale ? server.MakeCalendar("tasks")
                                                          : server.Home() + "calendar/";
  if (GetParam() == ServerKind::kRadicale) server.MakeCalendar("events", {"VEVENT"});   // not a task list
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {{"root", server.Root()}, {"home", server.Home()}, {"direct", list}};
  for (const Case& c : cases) {
    ToolResult added = Add(c.name, c.url, server);
    EXPECT_EQ(added.exit, 0) << c.name << ": " << added.err;
    EXPECT_NE(added.out.find(list), std::string::npos) << c.name << ": " << added.out;
  }
  std::string listing = Ok({"sync", "list", "--json"});
  for (const Case& c : cases)
    EXPECT_NE(listing.find("{\"name\": \"" + std::string(c.name) + "\", \"url\": \"" + c.url + "\", \"collection\": \"" +
                           list + "\""),
              std::string::npos)
        << listing;
}

TEST_P(AccountTest, SeveralTaskListsAreNamedAndNoneIsGuessed) {
  DavServer& server = Serve(GetParam());
  std::string first = server.MakeCalendar("home-tasks");
  std::string second = server.MakeCalendar("work-tasks");
  ToolResult r = Add("both", server.Root(), server);
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find(first), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(second), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was added"), std::string::npos) << r.err;
  EXPECT_EQ(Ok({"sync", "list"}), "");
  EXPECT_EQ(Add("work", second, server).exit, 0);
  EXPECT_EQ(Collection(Ok({"sync", "list", "--json"})), second);
}

INSTANTIATE_TEST_SUITE_P(Servers, AccountTest, ::testing::Values(ServerKind::kRadicale, ServerKind::kXandikos),
                         [](const auto& info) { return std::string(ServerName(info.param)); });

// Xandikos gives every calendar every component, whatever MKCALENDAR asked.
TEST_F(SyncToolTest, ACalendarWithoutTasksIsRefused) {
  DavServer& server = Serve(ServerKind::kRadicale);
  std::string events = server.MakeCalendar("events", {"VEVENT"});
  ToolResult r = Add("events", events, server);
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("holds no tasks"), std::string::npos) << r.err;
}

TEST_F(SyncToolTest, AccountsAreKeptPrivatelyAndWithoutTheirPassword) {
  DavServer& server = Serve(ServerKind::kRadicale);
  std::string list = server.MakeCalendar("tasks");
  ToolResult added = Add("home", server.Root(), server);
  ASSERT_EQ(added.exit, 0) << added.err;
  // The same login through a command, as `pass show` gives it: its first line.
  ToolResult byCommand = Run({"sync", "add", "laptop", list, "--user", DavServer::kUser, "--password-command",
                              "cat " + PasswordFile(0600) + "; echo not this line"});
  ASSERT_EQ(byCommand.exit, 0) << byCommand.err;
  EXPECT_EQ(Mode(ConfigFile()), 0600u);
  EXPECT_EQ(Mode(folder_.Path() + "/config/tivvel"), 0700u);
  std::string listing = Ok({"sync", "list"});
  EXPECT_EQ(listing, "home\t" + list + "\talice\nlaptop\t" + list + "\talice\n");
  std::string json = Ok({"sync", "list", "--json"});
  EXPECT_NE(json.find("\"password\": \"file\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"password\": \"command\""), std::string::npos) << json;
  for (const std::string& seen : {Read(ConfigFile()), added.out, added.err, byCommand.out, byCommand.err, listing, json})
    EXPECT_EQ(seen.find(DavServer::kPassword), std::string::npos) << seen;

  EXPECT_EQ(Run({"sync", "add", "home", list}).exit, 1);   // the name is taken
  EXPECT_EQ(Ok({"sync", "remove", "home"}), "removed account home\n");
  EXPECT_EQ(Ok({"sync", "list"}), "laptop\t" + list + "\talice\n");
  EXPECT_EQ(Mode(ConfigFile()), 0600u);
  ToolResult gone = Run({"sync", "remove", "home"});
  EXPECT_EQ(gone.exit, 1);
  EXPECT_NE(gone.err.find("no account home"), std::string::npos) << gone.err;
}

// The same for a login by Basic auth (Radicale) and by Digest (a front
// before Radicale that asks for Digest only).
class LoginTest : public SyncToolTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LoginTest, AWrongOrExposedPasswordIsRefusedAndSaysWhy) {
  bool digest = GetParam();
  FrontServer* front = digest ? &ServeBehindFront(ServerKind::kRadicale) : nullptr;
  DavServer& server = front ? front->Backend() : Serve(ServerKind::kRadicale);
  std::string list = server.MakeCalendar("tasks");
  if (front) list = front->Through(list);
  struct Case {
    std::vector<std::string> login;
    const char* message;
  } cases[] = {
      {{"--password-file", PasswordFile(0600, "not-the-password")}, "refused the user name or password"},
      {{"--password-command", "printf 'not-the-password\\n'"}, "refused the user name or password"},
      {{}, "refused the user name or password"},
      {{"--password-command", "exit 3"}, "the password command failed (exit status 3)"},
      {{"--password-command", "true"}, "printed no password"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sync", "add", "home", list, "--user", DavServer::kUser};
    args.insert(args.end(), c.login.begin(), c.login.end());
    ToolResult r = Run(args);
    EXPECT_EQ(r.exit, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Readable by others: refused before anything is sent.
  std::string exposed = PasswordFile(0644);
  ToolResult r = Run({"sync", "add", "home", list, "--user", DavServer::kUser, "--password-file", exposed});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("has mode 0644"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("chmod 600"), std::string::npos) << r.err;
  EXPECT_EQ(Mode(ConfigFile()), 0u);   // nothing written
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Digest" : "Basic"); });

TEST_F(SyncToolTest, UsageErrorsOfTheAccountCommands) {
  std::string password = PasswordFile(0600);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"sync", "add", "home"}, "operand is missing"},
      {{"sync", "add", "bad name", "http://127.0.0.1:1/"}, "an account name has"},
      {{"sync", "add", "-x", "http://127.0.0.1:1/"}, "unknown option"},
      {{"sync", "add", "home", "ftp://127.0.0.1/"}, "http://... or https://"},
      {{"sync", "add", "home", "https://alice:pw@127.0.0.1/"}, "carries a user name"},
      {{"sync", "add", "home", "http://127.0.0.1:1/", "--user", "a", "--password-file", password,
        "--password-command", "true"},
       "--password-file and --password-command together"},
      {{"sync", "add", "home", "http://127.0.0.1:1/", "--password-file", password}, "a password needs --user"},
      {{"sync", "list", "extra"}, "too many operands"},
      {{"sync", "remove"}, "operand is missing"},
      {{"sync", "--interval", "5"}, "--interval goes with --watch"},
      {{"sync", "--watch", "--interval", "0"}, "--interval takes a number of seconds"},
      {{"sync", "--user", "a"}, "--user does not apply here"},
  };
  for (const Case& c : cases) {
    ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit, 2) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Mode(ConfigFile()), 0u);
}

// Xandikos and Radicale send /.well-known/caldav on to their root.
TEST_P(AccountTest, RedirectsWithinTheServerAreFollowed) {
  DavServer& server = Serve(GetParam());
  std::string list = GetParam() == ServerKind::kRadicale ? server.MakeCalendar("tasks") : server.Home() + "calendar/";
  ToolResult added = Add("home", server.Root() + ".well-known/caldav", server);
  EXPECT_EQ(added.exit, 0) << added.err;
  EXPECT_NE(added.out.find(list), std::string::npos) << added.out;
}

// A server that sends every request to another port of the same host.
class Redirector {
 public:
  Redirector(const std::string& folder, int target) {
    std::string script =
        "import http.server, os, socketserver, sys\n"
        "class H(http.server.BaseHTTPRequestHandler):\n"
        "  def answer(self):\n"
        "    self.send_response(301)\n"
        "    self.send_header('Location', 'http://127.0.0.1:%s/elsewhere/' % sys.argv[2])\n"
        "    self.send_header('Content-Length', '0')\n"
        "    self.end_headers()\n"
        "  do_GET = do_PROPFIND = answer\n"
        "  def log_message(self, *args): pass\n"
        "s = socketserver.TCPServer(('127.0.0.1', 0), H)\n"
        "open(sys.argv[1] + '.part', 'w').write(str(s.server_address[1]))\n"
        "os.replace(sys.argv[1] + '.part', sys.argv[1])\n"
        "s.serve_forever()\n";
    portFile_ = folder + "/redirector.port";
    std::string path = folder + "/redirector.py";
    std::ofstream(path) << script;
    pid_ = SpawnProgram("/usr/bin/python3", {path, portFile_, std::to_string(target)}, "/dev/null",
                        folder + "/redirector.log");
  }
  ~Redirector() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // Its URL once it listens (it writes its port when it does).
  std::string Url() {
    static const auto patience =
        tivvel::kernel::MillisecondsSetting("TIVVEL_TEST_SERVER_START_MS", std::chrono::milliseconds(30000));
    auto deadline = std::chrono::steady_clock::now() + patience;
    std::string port;
    while (port.empty() && std::chrono::steady_clock::now() < deadline) {
      std::ifstream(portFile_) >> port;
      if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "http://127.0.0.1:" + port + "/";
  }

 private:
  std::string portFile_;
  pid_t pid_ = -1;
};

TEST_F(SyncToolTest, ARedirectToAnotherServerIsNotFollowed) {
  Redirector redirector(folder_.Path(), 1);
  ToolResult r = Run({"sync", "add", "home", redirector.Url()});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("the server sends the request elsewhere (http://127.0.0.1:1/elsewhere/)"), std::string::npos)
      << r.err;
}

TEST_F(SyncToolTest, AnAccountsFileWithAPasswordInAUrlIsRefused) {
  std::filesystem::create_directories(folder_.Path() + "/config/tivvel");
  std::ofstream(ConfigFile()) << "[home]\nurl = https://alice:secret@127.0.0.1:1/\n";
  ToolResult r = Run({"sync", "list"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("account home: the URL carries a user name"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
}

TEST_F(SyncToolTest, AServerThatCannotBeReachedIsNamed) {
  ToolResult r = Run({"sync", "add", "home", "http://127.0.0.1:1/"});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("cannot connect to the server (http://127.0.0.1:1/)"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// A server that takes the connection and never answers.
class SilentServer {
 public:
  SilentServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 4);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~SilentServer() { close(fd_); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(SyncToolTest, EveryRequestEndsWithinTheTimeout) {
  SilentServer silent;
  setenv("TIVVEL_SYNC_TIMEOUT_MS", "200", 1);
  ToolResult r = Run({"sync", "add", "home", silent.Url()});
  EXPECT_EQ(r.exit, 1);
  EXPECT_NE(r.err.find("did not answer within 200 ms (TIVVEL_SYNC_TIMEOUT_MS)"), std::string::npos) << r.err;
}

TEST_F(SyncToolTest, ACertificateThatDoesNotVerifyIsRefusedUnlessItsCaIsGiven) {
  DavServer& server = Serve(ServerKind::kRadicale, /*tls=*/true);
  std::string list = server.MakeCalendar("tasks");
  ToolResult refused = Add("home", server.Root(), server);
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("certificate is not trusted"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--ca-file"), std::string::npos) << refused.err;
  EXPECT_EQ(Mode(ConfigFile()), 0u);
  ToolResult trusted = Add("home", server.Root(), server, {"--ca-file", server.Certificate()});
  EXPECT_EQ(trusted.exit, 0) << trusted.err;
  EXPECT_NE(trusted.out.find(list), std::string::npos) << trusted.out;
  EXPECT_NE(Ok({"sync", "list", "--json"}).find("\"ca-file\": \"" + server.Certificate() + "\""), std::string::npos);
}

}  // namespace
