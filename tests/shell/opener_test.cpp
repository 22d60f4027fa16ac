// Opening web addresses and the help page in the desktop's browser: only
// safe addresses are handed on, as exactly [opener, address], and the
// opener holds none of the program's descriptors.
#include <shellapi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "com/com_object.h"
#include "automation/automation.h"
#include "objbase.h"
#include "pimstore.h"
#include "temp_folder.h"
#include "winbase.h"

namespace fs = std::filesystem;

namespace {

// A folder with an opener script that writes, per call, its argument vector
// (NUL-separated) and the targets of its open descriptors.
class OpenerTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directory(folder_ / "calls");
    opener_ = folder_ / "record-opener";
    std::ofstream script(opener_);
    script << "#!/bin/sh\n"
              "out=$(mktemp \"" << (folder_ / "calls").string() << "/call.XXXXXX\")\n"
              "printf '%s\\0' \"$0\" \"$@\" > \"$out.argv\"\n"
              "ls -l /proc/$$/fd > \"$out.fds\"\n"
              "mv \"$out.argv\" \"$out.done\"\n";
    script.close();
    fs::permissions(opener_, fs::perms::owner_all);
    setenv("TIVVEL_OPENER", opener_.c_str(), 1);
  }
  // The argument vectors of the calls so far, once `count` of them are done.
  std::vector<std::vector<std::string>> Calls(size_t count) {
    std::vector<std::vector<std::string>> calls;
    for (int i = 0; i < 1000; ++i) {
      calls.clear();
      for (const auto& entry : fs::directory_iterator(folder_ / "calls")) {
        if (entry.path().extension() != ".done") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::string> argv;
        std::string arg;
        while (std::getline(in, arg, '\0')) argv.push_back(arg);
        calls.push_back(argv);
      }
      if (calls.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return calls;
  }

  // The descriptors the calls' openers had open: number and target.
  std::vector<std::pair<int, std::string>> DescriptorsOfCalls() {
    std::vector<std::pair<int, std::string>> all;
    for (const auto& entry : fs::directory_iterator(folder_ / "calls")) {
      if (entry.path().extension() != ".fds") continue;
      // ls -l lines: "... <number> -> <target>".
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        size_t arrow = line.find(" -> ");
        if (arrow == std::string::npos) continue;
        size_t start = line.rfind(' ', arrow - 1) + 1;
        all.emplace_back(std::stoi(line.substr(start, arrow - start)), line.substr(arrow + 4));
      }
    }
    return all;
  }

  static BOOL Open(LPCWSTR address, LPCWSTR verb = u"open") {
    SHELLEXECUTEINFO info{};
    info.cbSize = 60;   // the device's size, not ours
    info.lpVerb = verb;
    info.lpFile = address;
    info.lpParameters = u"";
    info.lpDirectory = u"";
    info.nShow = SW_SHOW;
    BOOL done = ShellExecuteEx(&info);
    EXPECT_EQ(done == TRUE, reinterpret_cast<INT_PTR>(info.hInstApp) > 32);
    return done;
  }

  TempFolder temp_;
  const fs::path folder_{temp_.Path()};
  fs::path opener_;
};

}  // namespace

TEST_F(OpenerTest, HostileAddressesAreRefusedAndNothingIsStarted) {
  const char16_t* refused[] = {
      u"",
      u"-",
      u"--help",
      u"-http://example.com",
      u" http://example.com",
      u"file:///etc/passwd",
      u"javascript:alert(1)",
      u"/usr/bin/xterm",
      u"example.com",
      u"ftp://example.com/",
      u"http:example.com",
      u"http://",
      u"http:///etc/passwd",
      u"http://:80/",
      u"http://user@/",
      u"http://example.com:80x/",
      u"http://[::1/",
      u"http://exa mple.com/",
      u"http://example.com/a b",
      u"http://example.com/\n--new-window",
      u"http://example.com/\t",
      u"http://example.com/\x7f",
      u"http://example.com/\x85",
      u"http://example.com/\u202e",
      u"http://example.com/\"quoted\"",
      u"http://example.com/<script>",
      u"http://example.com\\..\\x",
      u"http://example.com/%zz",
      u"http://example.com/%4",
  };
  for (const char16_t* address : refused) EXPECT_FALSE(Open(address)) << testing::PrintToString(std::u16string(address));
  const char16_t loneSurrogate[] = {u'h', u't', u't', u'p', u':', u'/', u'/', u'a', 0xD800, 0};
  EXPECT_FALSE(Open(loneSurrogate));
  EXPECT_FALSE(Open(u"http://example.com/", u"edit"));
  EXPECT_FALSE(ShellExecuteEx(nullptr));
  SHELLEXECUTEINFO noFile{};
  noFile.lpVerb = u"open";
  EXPECT_FALSE(ShellExecuteEx(&noFile));

  // Only the one accepted call afterwards reaches the opener.
  ASSERT_TRUE(Open(u"https://example.com/"));
  auto calls = Calls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{opener_.string(), "https://example.com/"}));
}

TEST_F(OpenerTest, AcceptedAddressesReachTheOpenerAsOneArgument) {
  struct Case {
    const char16_t* given;
    const char* passed;
  } cases[] = {
      {u"http://example.com", "http://example.com"},
      {u"HTTPS://Example.COM/Path?q=a+b&r=%20#top", "HTTPS://Example.COM/Path?q=a+b&r=%20#top"},
      {u"http://user@host.example:8080/a;b", "http://user@host.example:8080/a;b"},
      {u"http://[::1]:8080/", "http://[::1]:8080/"},
      {u"https://exämple.com/ü", "https://ex%C3%A4mple.com/%C3%BC"},
      {u"https://example.com/$(reboot)'`", nullptr},   // a backquote: refused
      {u"https://example.com/$(x)'", "https://example.com/$(x)'"},   // no shell ever sees it
  };
  size_t expected = 0;
  for (const Case& c : cases) {
    BOOL opened = Open(c.given);
    EXPECT_EQ(opened == TRUE, c.passed != nullptr) << c.passed;
    if (opened) ++expected;
  }
  auto calls = Calls(expected);
  ASSERT_EQ(calls.size(), expected);
  std::vector<std::string> passed;
  for (const auto& argv : calls) {
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[0], opener_.string());
    passed.push_back(argv[1]);
  }
  for (const Case& c : cases) {
    if (!c.passed) continue;
    EXPECT_NE(std::find(passed.begin(), passed.end(), c.passed), passed.end()) << c.passed;
  }
  // No verb is "open"; an opener that cannot be started is a failure.
  EXPECT_TRUE(Open(u"http://example.com/default", nullptr));
  setenv("TIVVEL_OPENER", (folder_ / "missing").c_str(), 1);
  EXPECT_FALSE(Open(u"http://example.com/"));
}

TEST_F(OpenerTest, TheHelpViewerOpensTheHelpPage) {
  fs::create_directory(folder_ / "help dir");
  std::ofstream(folder_ / "help dir" / "tivvel.html") << "<html></html>\n";
  setenv("TIVVEL_HELP", (folder_ / "help dir").c_str(), 1);
  WCHAR command[] = u"file:tivvel.html#Main_Contents";
  ASSERT_TRUE(CreateProcessW(u"peghelp.exe", command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr));
  auto calls = Calls(1);
  ASSERT_EQ(calls.size(), 1u);
  std::string page = fs::canonical(folder_ / "help dir" / "tivvel.html").string();
  std::string escaped;
  for (char c : page) escaped += c == ' ' ? std::string("%20") : std::string(1, c);
  EXPECT_EQ(calls[0], (std::vector<std::string>{opener_.string(), "file://" + escaped + "#Main_Contents"}));

  // Only the help viewer is known, and only pages of the help folder.
  struct Case {
    const char16_t* program;
    const char16_t* command;
  } refused[] = {
      {u"cmd.exe", u"file:tivvel.html#Main_Contents"},
      {u"peghelp.exe.sh", u"file:tivvel.html"},
      {u"peghelp.exe", u"file:missing.html#Main_Contents"},
      {u"peghelp.exe", u"file:../tivvel.html"},
      {u"peghelp.exe", u"file:/etc/passwd"},
      {u"peghelp.exe", u"file:-tivvel.html"},
      {u"peghelp.exe", u"file:tivvel.html#a b"},
      {u"peghelp.exe", u"file:tivvel.html#\"x"},
  };
  for (const Case& c : refused) {
    std::u16string line = c.command;
    EXPECT_FALSE(CreateProcessW(c.program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                nullptr))
        << testing::PrintToString(line);
  }
  EXPECT_EQ(Calls(1).size(), 1u);
}

TEST_F(OpenerTest, TheOpenerHoldsNoneOfTheProgramsDescriptors) {
  // What this process had open, inheritable, before the device opened anything
  // (whatever started the test may hand such descriptors down).
  std::set<int> inherited;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    int fd = std::stoi(entry.path().filename().string());
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) inherited.insert(fd);
  }
  // The device's automation socket and the store's files are open meanwhile.
  setenv("TIVVEL_RUNTIME", (folder_ / "run").c_str(), 1);
  std::string error;
  ASSERT_TRUE(tivvel::automation::StartAutomation(error)) << error;
  setenv("TIVVEL_STORE", (folder_ / "pim.sqlite").c_str(), 1);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  {
    com::ComPtr<IPOutlookApp> app;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid()),
              S_OK);
    ASSERT_EQ(app->Logon(nullptr), S_OK);
    ASSERT_TRUE(Open(u"https://example.com/"));
    ASSERT_EQ(Calls(1).size(), 1u);
    auto descriptors = DescriptorsOfCalls();
    ASSERT_FALSE(descriptors.empty());
    std::set<std::string> standard;
    for (const auto& [fd, target] : descriptors)
      if (fd <= 2) standard.insert(target);
    for (const auto& [fd, target] : descriptors) {
      if (fd == 0) {
        EXPECT_EQ(target, "/dev/null");   // its input
      }
      // Its own: the standard three (and the shell's copies of them), the
      // script it reads, and what this process was handed before the device
      // started.
      bool own = standard.count(target) || inherited.count(fd) || target == opener_.string();
      EXPECT_TRUE(own) << fd << " -> " << target;
    }
    app->Logoff();
  }
  CoUninitialize();
  tivvel::automation::StopAutomation();
}
