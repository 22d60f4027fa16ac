// What reaches a running Tivvel from outside: bytes that are no frames,
// requests that are no calls, messages that would carry pointers, and
// connections from another user. None of them changes or stops it.
#include <signal.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "automation/automation_commands.h"
#include "ipc/frame.h"
#include "ipc/socket.h"
#include "kernel/utf.h"
#include "multi/device_processes.h"

using namespace tivvel::test;
using namespace tivvel::ipc;

namespace {

constexpr auto kWait = std::chrono::seconds(20);

// Each test gets a Tivvel of its own with one stored task. main_ keeps the handle its main window
// had at the start, and ExpectStillWorking later compares with it to show that the same window is
// still there under the same title.
class EndpointSafety : public DeviceProcesses {
 protected:
  void SetUp() override {
    DeviceProcesses::SetUp();
    AddTask("Write report", "Work");
    tivvel_ = StartTivvel();
    main_ = HandleOf(FindWindowIn(Windows(tivvel_), u"TIVVEL", u"Tivvel"));
    // HandleOf gives 0 when the window is absent. A fatal failure in SetUp keeps GoogleTest from
    // running the test body.
    ASSERT_NE(main_, 0);
  }
  std::string SocketOf(pid_t pid) { return SocketPath(Runtime(), pid); }
  Fd Open() {
    std::string error;
    Fd fd = Connect(SocketOf(tivvel_), error);
    EXPECT_TRUE(fd) << error;
    return fd;
  }
  // The reply to raw bytes, or nullopt when the connection was closed instead.
  std::optional<std::string> Exchange(const std::string& bytes) {
    Fd fd = Open();
    std::string error;
    EXPECT_TRUE(SendAll(fd.Get(), bytes, kWait, error)) << error;
    return ReceiveFrame(fd.Get(), kMaxReply, kWait, error);
  }
  // Good for one call per Tivvel: the start in the middle steps the filter from "all cat." to "no
  // cat.", so a second call would fail at its first pane check.
  void ExpectStillWorking() {
    Value state = Windows(tivvel_);
    EXPECT_EQ(HandleOf(FindWindowIn(state, u"TIVVEL", u"Tivvel")), main_) << "the main window's title changed";
    EXPECT_EQ(Panes(state).at(0), u"all cat.");
    EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
    EXPECT_EQ(Panes(Windows(tivvel_)).at(0), u"no cat.");
  }
  pid_t tivvel_ = 0;
  int64_t main_ = 0;
};

std::string Frame(const std::vector<std::u16string>& request) { return EncodeFrame(RequestJson(request)); }

std::u16string Text(int64_t n) { return tivvel::kernel::FromUtf8(std::to_string(n)); }

}  // namespace

TEST_F(EndpointSafety, GarbageAndBadCallsLeaveTivvelAsItWas) {
  // The explicit length of 4 matters for the zero bytes: without it the string would end at the
  // first one and hold nothing.
  std::string huge("\xff\xff\xff\xff", 4), empty("\0\0\0\0", 4);
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;   // in the reply; null: the connection is closed without one
  } cases[] = {
      {"a length beyond the limit", huge + "junk", nullptr},
      {"a length of zero", empty + "junk", nullptr},
      {"a frame that is not JSON", EncodeFrame("\x01 not json {"), "bad request"},
      {"a request that is not strings", EncodeFrame("[1,2]"), "expected an array of strings"},
      {"a message that carries a pointer",
       Frame({u"window.send", Text(main_), Text(WM_SETTEXT), u"0", u"140737488355328"}), "does not cross"},
      {"a handle of no window", Frame({u"window.send", u"12345", Text(WM_CLOSE), u"0", u"0"}), "bad window"},
      {"a message to a window of another process",
       Frame({u"window.send", Text(main_ + (int64_t{1} << 31)), Text(WM_CLOSE), u"0", u"0"}), "bad window"},
      {"a call with missing parts", Frame({u"window.find", u"1"}), "usage"},
  };
  // All cases go to the same Tivvel, each over a new connection, so every reply also shows that
  // the cases before it left the endpoint answering.
  for (const auto& c : cases) {
    auto reply = Exchange(c.bytes);
    if (!c.error) {
      EXPECT_FALSE(reply) << c.what << ": " << reply.value_or("");
      continue;
    }
    ASSERT_TRUE(reply) << c.what;
    EXPECT_NE(reply->find("\"ok\":false"), std::string::npos) << c.what << ": " << *reply;
    EXPECT_NE(reply->find(c.error), std::string::npos) << c.what << ": " << *reply;
  }
  // Half a frame, and gone.
  {
    Fd fd = Open();
    std::string error;
    EXPECT_TRUE(SendAll(fd.Get(), Frame({u"idle"}).substr(0, 6), kWait, error));
  }
  ExpectStillWorking();
}

// The forked client can report only through its exit code: 0 for closed without an answer, 1 for
// answered, 2 for no connection, 3 for a failed change of user, 4 for any other end of the read,
// such as the time limit.
TEST_F(EndpointSafety, AnotherUsersConnectionIsClosedUnanswered) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  // Let the other user reach the socket at all, so that the peer check is
  // what refuses it.
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0711), 0);
  // Mode 0711 lets others pass through a folder without listing it. On Linux, connecting also
  // takes write permission on the socket file, hence 0666 there.
  ASSERT_EQ(chmod(Runtime().c_str(), 0711), 0);
  ASSERT_EQ(chmod(SocketOf(tivvel_).c_str(), 0666), 0);
  std::string request = Frame({u"idle"});
  std::string path = SocketOf(tivvel_);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The extra byte is the closing zero. Path and zero together must fit sun_path, which has 108
  // bytes on Linux.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  pid_t client = fork();
  // Groups go first and the user id last, because after setuid the child no longer has the right
  // to change its groups.
  if (client == 0) {
    // 65534: nobody.
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
    (void)!send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // Without a limit, a connection left open would block the read, and with it the parent's
    // waitpid, for good.
    timeval limit{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char byte;
    ssize_t n = recv(fd, &byte, 1, 0);
    // Closed unread, the connection ends or is reset.
    _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : n > 0 ? 1 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(client, &status, 0), client);
  // Narrowed again before the checks, because a failing ASSERT leaves the test at once and would
  // skip this.
  chmod(Runtime().c_str(), 0700);
  chmod(folder_.Path().c_str(), 0700);
  chmod(SocketOf(tivvel_).c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  // Any code but 0 also fails the last check, so code 2 prints two messages and code 4 only the
  // last.
  EXPECT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
  EXPECT_NE(WEXITSTATUS(status), 2) << "nobody could not reach the socket";
  EXPECT_NE(WEXITSTATUS(status), 1) << "the other user's connection was answered";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's connection stayed open";
  ExpectStillWorking();
}
