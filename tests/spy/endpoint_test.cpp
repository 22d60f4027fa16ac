// The automation endpoint in a device process: commands over the socket,
// made and read the way the test driver does, and the connections it refuses.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "automation/automation.h"
#include "automation/automation_commands.h"
#include "display/display.h"
#include "automation/driver.h"
#include "ipc/frame.h"
#include "ipc/json.h"
#include "ipc/socket.h"
#include "kernel/utf.h"
#include "temp_folder.h"

using namespace tivvel;
using tivvel::automation::Driver;
using namespace tivvel::ipc;

namespace {

// Exercises the automation endpoint inside the test's own process. The fixture builds a small
// window tree through Driver, starts automation and connects to the socket named by this process's
// id. Ask frames a request, waits for the framed reply and parses it, on a given connection or on
// a new one, while checks on the windows themselves go through d_.Run. Several tests leave
// requests half sent to see who is closed and whether others are still served. The wait here is
// the test's own patience, far longer than the endpoint's 500 ms frame timeout, so that a close by
// the endpoint is seen first.
constexpr auto kWait = std::chrono::seconds(20);
// How long a client may take to send a request, in these tests.
constexpr int kFrameTimeoutMs = 500;

class EndpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before StartAutomation, and from the same folder that Open builds its path from.
    setenv("TIVVEL_RUNTIME", folder_.Path().c_str(), 1);
    setenv("TIVVEL_FRAME_TIMEOUT_MS", std::to_string(kFrameTimeoutMs).c_str(), 1);
    list_ = d_.Run([] {
      HWND main = CreateWindowExW(0, u"STATIC", u"Main", WS_POPUP | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
      HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE, 0, 0, 240, 200, main,
                                  reinterpret_cast<HMENU>(4), nullptr, nullptr);
      // LB_ADDSTRING returns the new row's index, so the rows carry 100, 101 and 102 as data. The
      // list has no sort style and keeps this order.
      for (const char16_t* row : {u"buy milk", u"call \"Bob\"", u"caf\u00e9"}) {
        int i = static_cast<int>(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row)));
        SendMessageW(list, LB_SETITEMDATA, i, 100 + i);
      }
      CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 210, 240, 20, main,
                      reinterpret_cast<HMENU>(5), nullptr, nullptr);
      return list;
    });
    std::string error;
    // A fatal failure here makes the test framework skip the test body.
    ASSERT_TRUE(automation::StartAutomation(error)) << error;
  }
  // Runs before the members are destroyed, so the endpoint stops while the device and the socket's
  // folder still exist.
  void TearDown() override { automation::StopAutomation(); }

  Fd Open() {
    std::string error;
    Fd fd = Connect(SocketPath(folder_.Path(), getpid()), error);
    EXPECT_TRUE(fd) << error;
    return fd;
  }

  // Sends a command on a connection and returns the parsed reply.
  json::Value Ask(int fd, const std::vector<std::u16string>& args) {
    // Failures are recorded without leaving, since a value must be returned. A missing or
    // unreadable reply comes back as an empty Value, which Ok reports as false.
    std::string error;
    EXPECT_TRUE(SendAll(fd, EncodeFrame(RequestJson(args)), kWait, error)) << error;
    auto reply = ReceiveFrame(fd, kMaxReply, kWait, error);
    EXPECT_TRUE(reply) << error;
    auto value = json::Parse(reply.value_or(""), error);
    EXPECT_TRUE(value) << error;
    return value.value_or(json::Value{});
  }
  // The temporary connection lives until the end of the full expression, so it stays open while
  // the reply is read.
  json::Value Ask(const std::vector<std::u16string>& args) { return Ask(Open().Get(), args); }

  // A reply without an "ok" member counts as a failure.
  static bool Ok(const json::Value& reply) {
    const json::Value* ok = reply.Get("ok");
    return ok && ok->boolean;
  }
  static std::string Error(const json::Value& reply) {
    const json::Value* e = reply.Get("error");
    return e ? tivvel::kernel::ToUtf8(e->string) : "";
  }
  // True when the peer closed the connection (before timing out).
  static bool ClosedByPeer(int fd) {
    // Any whole frame that arrives fails the check. The error text is compared because a timeout
    // also yields no frame.
    std::string error;
    EXPECT_FALSE(ReceiveFrame(fd, kMaxReply, kWait, error));
    return error == "the connection was closed";
  }

  // Declared first and so destroyed last, after the driver.
  TempFolder folder_;
  Driver d_;
  HWND list_ = nullptr;
};

// Keeps the order in which the object holds its members, so the comparisons below check the order
// of the fields as well as their names.
std::vector<std::string> Keys(const json::Value& v) {
  std::vector<std::string> keys;
  for (const auto& [k, _] : v.object) keys.push_back(k);
  return keys;
}

// The first window of the class, visible or not, as a pointer into the state passed in; null when
// there is none.
const json::Value* WindowWithClass(const json::Value& state, std::u16string_view cls) {
  for (const auto& w : state.Get("windows")->array)
    if (w.Get("class")->string == cls) return &w;
  return nullptr;
}

}  // namespace

TEST_F(EndpointTest, WindowsGivesTheStateWithEachKindsExtraParts) {
  json::Value reply = Ask({u"windows"});
  ASSERT_TRUE(Ok(reply)) << Error(reply);
  const json::Value& state = *reply.Get("result");
  EXPECT_EQ(Keys(state), (std::vector<std::string>{"screen", "foreground", "focus", "windows"}));
  EXPECT_EQ(state.Get("screen")->array[0].Integer(), 240);
  EXPECT_EQ(state.Get("screen")->array[1].Integer(), 320);
  // The exact list of fields for a window with no extra parts. A field added to the dump has to be
  // added here, in its place.
  const std::vector<std::string> common{"hwnd", "pid", "parent", "owner", "class", "text", "id",
                                        "style", "visible", "enabled", "rect"};
  const json::Value* main = WindowWithClass(state, u"STATIC");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Keys(*main), common);
  EXPECT_EQ(state.Get("foreground")->Integer(), main->Get("hwnd")->Integer());
  EXPECT_EQ(main->Get("pid")->Integer(), getpid());
  EXPECT_EQ(main->Get("text")->string, u"Main");

  const json::Value* list = WindowWithClass(state, u"LISTBOX");
  ASSERT_NE(list, nullptr);
  // A list box has the common fields first and then its own, in this order.
  auto listKeys = common;
  listKeys.insert(listKeys.end(), {"items", "selected", "itemHeight", "topIndex"});
  EXPECT_EQ(Keys(*list), listKeys);
  EXPECT_EQ(list->Get("parent")->Integer(), main->Get("hwnd")->Integer());
  EXPECT_EQ(list->Get("id")->Integer(), 4);
  EXPECT_EQ(list->Get("selected")->Integer(), -1);
  const auto& items = list->Get("items")->array;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].Get("text")->string, u"call \"Bob\"");
  EXPECT_EQ(items[2].Get("text")->string, u"caf\u00e9");
  EXPECT_EQ(items[2].Get("data")->Integer(), 102);
  const auto& rect = list->Get("rect")->array;
  ASSERT_EQ(rect.size(), 4u);
  EXPECT_EQ(rect[1].Integer(), 26);   // below the taskbar, in screen coordinates

  const json::Value* edit = WindowWithClass(state, u"EDIT");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Keys(*edit).back(), "selection");
}

TEST_F(EndpointTest, InputCommandsActAsAUserAndReturnWhenIdle) {
  // Asked of the control instead of assumed. With rows 16 high, the tap below lands at 26 + 16 + 8
  // = 50, the middle of the second row.
  int row = d_.Run([&] { return static_cast<int>(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0)); });
  Fd c = Open();
  // Several commands on one connection, each answered when done.
  ASSERT_TRUE(Ok(Ask(c.Get(), {u"tap", u"20", tivvel::kernel::FromUtf8(std::to_string(26 + row + row / 2))})));
  EXPECT_EQ(d_.Run([&] { return static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)); }), 1);
  // Moves the selection from row 1 to row 2, which also shows that the tap gave the list the
  // keyboard.
  ASSERT_TRUE(Ok(Ask(c.Get(), {u"key", u"Down"})));
  json::Value state = Ask(c.Get(), {u"windows"});
  EXPECT_EQ(WindowWithClass(*state.Get("result"), u"LISTBOX")->Get("selected")->Integer(), 2);

  // The edit box starts at 26 + 210 = 236 on the screen and is 20 high, so 246 is its middle. The
  // tap gives it the focus before anything is typed.
  ASSERT_TRUE(Ok(Ask(c.Get(), {u"tap", u"20", u"246"})));   // the edit box
  ASSERT_TRUE(Ok(Ask(c.Get(), {u"type", u"caf\u00e9 \U0001F600"})));
  state = Ask(c.Get(), {u"windows"});
  const json::Value* edit = WindowWithClass(*state.Get("result"), u"EDIT");
  EXPECT_EQ(edit->Get("text")->string, u"caf\u00e9 \U0001F600");
  EXPECT_EQ(state.Get("result")->Get("focus")->Integer(), edit->Get("hwnd")->Integer());
  EXPECT_TRUE(Ok(Ask(c.Get(), {u"idle"})));

  ASSERT_TRUE(Ok(Ask(c.Get(), {u"screen", u"320x240"})));
  state = Ask(c.Get(), {u"windows"});
  EXPECT_EQ(state.Get("result")->Get("screen")->array[0].Integer(), 320);

  // Leaves no window in front: the handle becomes 0, while the reply to "front" still carries this
  // process's id.
  ASSERT_TRUE(Ok(Ask(c.Get(), {u"foreground", u"none"})));
  json::Value front = Ask(c.Get(), {u"front"});
  EXPECT_EQ(front.Get("result")->Get("foreground")->Integer(), 0);
  EXPECT_EQ(front.Get("result")->Get("pid")->Integer(), getpid());
}

TEST_F(EndpointTest, EveryStylusGestureReachesTheWindowUnderIt) {
  int row = d_.Run([&] { return static_cast<int>(SendMessageW(list_, LB_GETITEMHEIGHT, 0, 0)); });
  // The screen position of the middle of row r, counted from 0: with rows 16 high, row 2 is at 26
  // + 32 + 8 = 66.
  auto y = [&](int r) { return tivvel::kernel::FromUtf8(std::to_string(26 + r * row + row / 2)); };
  // The selection starts at -1 and the cases expect 1, 2, 0 and 1. Each differs from the one
  // before, so a gesture that did nothing is noticed; keep that when adding or reordering cases.
  struct Case {
    std::vector<std::u16string> args;
    int selected;
  } cases[] = {
      {{u"dbltap", u"30", y(1)}, 1},
      {{u"hold", u"30", y(2), u"50"}, 2},
      {{u"drag", u"30", y(2), u"30", y(0)}, 0},
      {{u"hold", u"30", y(1)}, 1},   // a second by default
  };
  Fd c = Open();
  for (auto& cs : cases) {
    json::Value reply = Ask(c.Get(), cs.args);
    ASSERT_TRUE(Ok(reply)) << Error(reply);
    EXPECT_EQ(d_.Run([&] { return static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)); }), cs.selected)
        << tivvel::kernel::ToUtf8(cs.args[0]);
  }
}

TEST_F(EndpointTest, BadCommandsGetAnErrorAndTheConnectionStaysUsable) {
  struct Case {
    std::vector<std::u16string> args;
    const char* error;
  } cases[] = {
      {{u"tap", u"1"}, "usage: tap X Y"},
      {{u"tap", u"1", u"y"}, "usage: tap X Y"},
      {{u"tap", u"1", u"999999"}, "usage: tap X Y"},
      {{u"hold", u"1", u"2", u"0"}, "usage: hold X Y"},
      {{u"hold", u"1", u"2", u"60001"}, "usage: hold X Y"},
      {{u"key", u"ctrl+nothing"}, "usage: key KEY"},
      {{u"screen", u"320"}, "usage: screen WxH"},
      {{u"screen", u"0x240"}, "usage: screen WxH"},
      {{u"screen", u"119x240"}, "usage: screen WxH (each side from 120 to 4096)"},
      {{u"foreground", u"yes"}, "usage: foreground none"},
      {{u"ok"}, "no ok button is shown"},
      {{u"reboot"}, "unknown command"},
  };
  Fd c = Open();
  // All on one connection, so each case also shows that the error before it did not end the
  // connection.
  for (auto& cs : cases) {
    json::Value reply = Ask(c.Get(), cs.args);
    EXPECT_FALSE(Ok(reply));
    // Position 0 means that the error starts with the expected text; more may follow it.
    EXPECT_EQ(Error(reply).find(cs.error), 0u) << Error(reply);
  }
  std::string error;
  // Sent as raw text because Ask can only build an array of strings. The frames are well formed,
  // but the bodies are not JSON, not an array, empty, or hold numbers.
  for (const char* request : {"not json", "{\"tap\":1}", "[]", "[\"tap\",1,2]"}) {
    ASSERT_TRUE(SendAll(c.Get(), EncodeFrame(request), kWait, error));
    auto reply = ReceiveFrame(c.Get(), kMaxReply, kWait, error);
    ASSERT_TRUE(reply) << error;
    EXPECT_NE(reply->find("\"ok\":false,\"error\":\"bad request"), std::string::npos) << *reply;
  }
  EXPECT_TRUE(Ok(Ask(c.Get(), {u"idle"})));
}

TEST_F(EndpointTest, ABadFrameClosesOnlyItsConnection) {
  Fd bad = Open();
  std::string error;
  // Sent without EncodeFrame. Unlike a bad command in a good frame, this costs the client its
  // connection, and the next line but one shows that a new client is still served.
  ASSERT_TRUE(SendAll(bad.Get(), std::string("\x7f\xff\xff\xff", 4), kWait, error));
  EXPECT_TRUE(ClosedByPeer(bad.Get()));
  EXPECT_TRUE(Ok(Ask({u"idle"})));
}

TEST_F(EndpointTest, ASilentClientBlocksNobodyAndIsClosed) {
  Fd silent = Open();
  std::string error;
  // The body alone is 8 bytes, so 6 bytes cannot be a whole request, and no more are sent. Another
  // client is answered in the meantime, and the frame timeout then closes this one.
  ASSERT_TRUE(SendAll(silent.Get(), EncodeFrame("[\"idle\"]").substr(0, 6), kWait, error));
  EXPECT_TRUE(Ok(Ask({u"windows"})));
  EXPECT_TRUE(ClosedByPeer(silent.Get()));
}

TEST_F(EndpointTest, AnotherUsersConnectionIsClosedUnanswered) {
  // Only root may take on another user's id, so the test is skipped elsewhere.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  std::string path = SocketPath(folder_.Path(), getpid());
  // The child reports through its exit code: 10 when the user could not be changed, 11 when it
  // could not connect, 12 when it got a reply or another read error, and 0 when it was closed
  // unanswered. It leaves through _exit so that it never returns into the test framework.
  pid_t child = fork();
  if (child == 0) {
    // Acts as user 65534 (what the peer check sees) while reaching the
    // private folder through the file-system id of its owner.
    if (seteuid(65534) != 0) _exit(10);
    // Must come after seteuid, which moves the file-system id along with the effective one. Going
    // back to 0 is allowed because the real user id is still root.
    setfsuid(0);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strcpy(a.sun_path, path.c_str());
    // The connection itself has to succeed, so that the test proves a refusal by the endpoint and
    // not by the folder's permissions.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) _exit(11);
    std::string frame = EncodeFrame("[\"windows\"]");
    // The endpoint may have closed it already: no SIGPIPE for that.
    (void)!send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    char byte;
    ssize_t n = read(fd, &byte, 1);   // closed without a reply: end of file, or reset
    _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Ok(Ask({u"idle"})));
}

TEST_F(EndpointTest, ANewClientBeyondTheLimitIsServedInPlaceOfTheLongestWaiting) {
  std::vector<Fd> held;
  std::string error;
  // Opened one after another, so the front of the vector is the client that has waited longest
  // when the ninth connects.
  for (int i = 0; i < 8; ++i) {
    held.push_back(Open());
    // Half a request: each of them is waiting for the rest.
    ASSERT_TRUE(SendAll(held.back().Get(), EncodeFrame("[\"idle\"]").substr(0, 3), kWait, error));
  }
  // The ninth connection. It is answered, and the price is the oldest waiting client alone.
  EXPECT_TRUE(Ok(Ask({u"windows"})));
  EXPECT_TRUE(ClosedByPeer(held.front().Get()));
  // The others still get the rest of their request read and answered.
  ASSERT_TRUE(SendAll(held.back().Get(), EncodeFrame("[\"idle\"]").substr(3), kWait, error));
  // Bytes 0 to 2 went out in the loop and the rest from byte 3 just now, so the endpoint must have
  // kept the first part. The rest has to arrive before this client's own frame timeout.
  auto reply = ReceiveFrame(held.back().Get(), kMaxReply, kWait, error);
  ASSERT_TRUE(reply) << error;
  EXPECT_EQ(*reply, "{\"ok\":true}");
}

TEST_F(EndpointTest, ClientsThatTrickleTheirRequestAreClosedAndStarveNobody) {
  std::string frame = EncodeFrame("[\"windows\"]");
  std::vector<Fd> slow;
  for (int i = 0; i < 8; ++i) slow.push_back(Open());
  // A byte each from every slow client, spaced so that the request would be
  // whole only well after the frame timeout.
  auto spacing = std::chrono::milliseconds(2 * kFrameTimeoutMs / static_cast<int>(frame.size()));
  std::string error;
  // Stops one byte short, so that no slow request ever becomes whole.
  for (size_t at = 0; at + 1 < frame.size(); ++at) {
    // The result is ignored and SIGPIPE suppressed because the endpoint is expected to close these
    // connections while the loop is still sending.
    for (auto& fd : slow) (void)!send(fd.Get(), frame.data() + at, 1, MSG_NOSIGNAL);
    // Halfway through, about one frame timeout after the start, a new client still has to be
    // served.
    if (at == frame.size() / 2) {
      EXPECT_TRUE(Ok(Ask({u"idle"})));
    }
    std::this_thread::sleep_for(spacing);
  }
  for (auto& fd : slow) EXPECT_TRUE(ClosedByPeer(fd.Get()));
  EXPECT_TRUE(Ok(Ask({u"idle"})));
}

// A window whose commands 7 (a message box) and 8 (none) are sent to it from
// other processes; 9 keeps the device busy for a while.
LRESULT CALLBACK AskingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Counts the message boxes that have been answered. It lasts as long as the process, so the 42
  // and 43 expected below hold only while no earlier test has sent command 7.
  static int answered = 0;
  if (message == WM_COMMAND && LOWORD(wParam) == 9) {
    // Blocks the thread that handles the window's messages, so the device cannot become idle
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 7) {
    // Returns only once the box is closed. Until then its own loop handles messages, so command 8
    // can enter this procedure again and still sees the old count.
    MessageBoxW(hwnd, u"Sure?", u"Asking", MB_YESNO);
    return ++answered;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 8) return 42 + answered;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeAskingWindow(automation::Driver& d) {
  return d.Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = AskingProc;
    wc.lpszClassName = u"Asking";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"Asking", u"Asking", WS_POPUP | WS_VISIBLE, 0, 26, 240, 200, nullptr, nullptr,
                           nullptr, nullptr);
  });
}

TEST_F(EndpointTest, AWindowCallWhoseHandlerRunsAModalLoopIsAnsweredAndTheEndpointServesOn) {
  HWND asking = MakeAskingWindow(d_);
  std::u16string handle = tivvel::kernel::FromUtf8(std::to_string(reinterpret_cast<uintptr_t>(asking)));
  // The arguments are the window, the message, wParam and lParam in decimal text; 273 is
  // WM_COMMAND, which AskingProc handles.
  auto send = [&](const char16_t* id) { return Ask({u"window.send", handle, u"273", id, u"0"}); };

  json::Value reply = send(u"8");
  ASSERT_TRUE(Ok(reply)) << Error(reply);
  // No box has been answered yet: 42 + 0.
  EXPECT_EQ(reply.Get("result")->Integer(), 42);
  EXPECT_EQ(reply.Get("pending"), nullptr);

  reply = send(u"7");   // answered as the box comes up
  ASSERT_TRUE(Ok(reply)) << Error(reply);
  // The handler is still inside MessageBoxW and has no result to give, so 0 comes with "pending"
  // set. A finished call, as above, has no such member.
  EXPECT_EQ(reply.Get("result")->Integer(), 0);
  ASSERT_NE(reply.Get("pending"), nullptr);
  EXPECT_TRUE(reply.Get("pending")->boolean);
  // While the box is up, the device is looked at and driven, and the
  // window's other commands are answered from inside the box's loop.
  json::Value state = Ask({u"windows"});
  ASSERT_TRUE(Ok(state));
  EXPECT_NE(WindowWithClass(*state.Get("result"), u"#32770"), nullptr);
  reply = send(u"8");
  EXPECT_EQ(reply.Get("result")->Integer(), 42);
  // Closing the box lets the first handler return and raise the count, which the last command 8
  // sees as 42 + 1.
  EXPECT_TRUE(Ok(Ask({u"key", u"Escape"})));
  state = Ask({u"windows"});
  EXPECT_EQ(WindowWithClass(*state.Get("result"), u"#32770"), nullptr);
  reply = send(u"8");   // the first handler has returned
  EXPECT_EQ(reply.Get("result")->Integer(), 43);
}

TEST_F(EndpointTest, ScreenshotsNeedADisplayAndAnAbsolutePath) {
  std::string path = folder_.Path() + "/screen.png";
  std::u16string where = tivvel::kernel::FromUtf8(path);
  json::Value reply = Ask({u"screenshot", where});
  EXPECT_FALSE(Ok(reply));
  EXPECT_EQ(Error(reply), "no display is started");
  // Still without a display, yet the answer is the usage text: the path is checked before the
  // display is looked for.
  reply = Ask({u"screenshot", u"screen.png"});
  EXPECT_EQ(Error(reply).find("usage: screenshot"), 0u) << Error(reply);

  std::string error;
  ASSERT_TRUE(d_.Run([&] { return display::StartDisplay("headless", error); })) << error;
  reply = Ask({u"screenshot", where});
  ASSERT_TRUE(Ok(reply)) << Error(reply);
  std::ifstream png(path, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
  // The display was started by this test and not by the fixture, so it is stopped here as well.
  d_.Run([] { display::StopDisplay(); });
}

TEST_F(EndpointTest, ACommandWaitsForIdleAsLongAsTheSettingSays) {
  HWND asking = MakeAskingWindow(d_);
  // Set after the endpoint has started, so the limit has to be looked up when the command runs.
  setenv("TIVVEL_IDLE_TIMEOUT_MS", "50", 1);
  // Posted and not sent, so the test goes on at once. The handler takes 400 ms, which the 50 ms
  // limit cannot cover.
  PostMessageW(asking, WM_COMMAND, 9, 0);
  json::Value reply = Ask({u"idle"});
  EXPECT_FALSE(Ok(reply));
  EXPECT_EQ(Error(reply), "the device did not become idle within 50 ms");
  // Back to the default, which must be long enough for what remains of the 400 ms.
  unsetenv("TIVVEL_IDLE_TIMEOUT_MS");
  EXPECT_TRUE(Ok(Ask({u"idle"})));
}
