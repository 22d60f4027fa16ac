// The window calls across processes, with this test process as one device
// process (windows on the in-process device, its endpoint listening) and
// real programs as the others.
#include <map>
#include <mutex>
#include <sstream>

#include "automation/automation.h"
#include "automation/driver.h"
#include "multi/device_processes.h"
#include "user/focus.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// What the windows of this process were sent: (window, message, wParam).
std::mutex logMutex;
std::vector<std::tuple<HWND, UINT, WPARAM>> received;

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND || message == WM_SETTEXT || message == WM_CLOSE) {
    std::lock_guard lock(logMutex);
    received.emplace_back(hwnd, message, wParam);
    if (message == WM_COMMAND && wParam == 7) return 1234;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class RemoteCalls : public DeviceProcesses {
 protected:
  void TearDown() override {
    automation::StopAutomation();
    DeviceProcesses::TearDown();
    std::lock_guard lock(logMutex);
    received.clear();   // the next test starts with an empty log
  }
  // Windows of this process, then its endpoint.
  HWND Make(const char16_t* cls, const char16_t* title, HWND owner = nullptr) {
    return d.Run([&] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = LoggingProc;
      wc.lpszClassName = cls;
      RegisterClassW(&wc);
      return CreateWindowExW(0, cls, title, WS_VISIBLE, 0, 0, 100, 100, owner, nullptr, nullptr, nullptr);
    });
  }
  void Join() {
    std::string error;
    ASSERT_TRUE(automation::StartAutomation(error)) << error;
  }
  std::vector<std::tuple<HWND, UINT, WPARAM>> Received() {
    d.WaitIdle();
    std::lock_guard lock(logMutex);
    return received;
  }
  // The caller's lines as "name value" pairs.
  std::map<std::string, long long> RunCaller() {
    Result r = Run(MULTI_CALLER);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    std::map<std::string, long long> lines;
    std::istringstream in(r.out);
    std::string name;
    long long value;
    while (in >> name >> value) lines[name] = value;
    return lines;
  }

  automation::Driver d;
};

long long Number(HWND hwnd) { return static_cast<long long>(reinterpret_cast<uintptr_t>(hwnd)); }

}  // namespace

TEST_F(RemoteCalls, EveryCallReachesTheWindowOfAnotherProcessAndPointersNeverCross) {
  HWND target = Make(u"MultiTarget", u"Target");
  HWND owned = Make(u"MultiOwned", u"Owned", target);
  d.Run([&] { SetActiveWindow(target); });
  Join();

  auto answers = RunCaller();
  EXPECT_EQ(answers["found"], Number(target));
  EXPECT_EQ(answers["foreground"], Number(target));
  EXPECT_EQ(answers["is-window"], 1);
  EXPECT_EQ(answers["is-unknown-window"], 0);
  EXPECT_EQ(answers["command"], 1234);   // the procedure's own result
  EXPECT_EQ(answers["settext"], 0);
  EXPECT_EQ(answers["post"], 1);
  EXPECT_EQ(answers["post-settext"], 0);
  EXPECT_EQ(answers["forward"], 1);
  // The sent command, then the posted one; no text ever arrived.
  EXPECT_EQ(Received(), (std::vector<std::tuple<HWND, UINT, WPARAM>>{{target, WM_COMMAND, 7}, {target, WM_COMMAND, 8}}));
  EXPECT_EQ(d.Run([&] { return GetWindowTextLengthW(target); }), 6);
  // The low bit asked for the target's owned window.
  EXPECT_EQ(d.Run([] { return GetForegroundWindow(); }), owned);

  // Behind another program, the device has no foreground window, and the
  // call brings this process forward again.
  d.Run([&] {
    SetActiveWindow(target);
    user::SetProcessInFront(false);
  });
  answers = RunCaller();
  EXPECT_EQ(answers["foreground"], 0);
  EXPECT_EQ(answers["forward"], 1);
  EXPECT_EQ(d.Run([] { return GetForegroundWindow(); }), owned);
}

TEST_F(RemoteCalls, TivvelHandsOverOnlyToTheExactClassAndTitle) {
  const char16_t* nearMisses[][2] = {
      {u"TIVVEL", u"tivvel"}, {u"TIVVEL", u"Tivvel "}, {u"TIVVEL", u""}, {u"TIVVELS", u"Tivvel"},
      {u"TIVVE", u"Tivvel"},  {u"Other", u"Tivvel"},
  };
  for (auto& names : nearMisses) Make(names[0], names[1]);
  Join();
  AddTask("Buy milk");
  // Every near miss is passed over: the new Tivvel runs with a window of its own.
  pid_t tivvel = StartTivvel();
  Value state = Windows(tivvel);
  const Value* main = FindWindowIn(state, u"TIVVEL", u"Tivvel");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Get("pid")->Integer(), tivvel);
  EXPECT_TRUE(Received().empty());
  // The exact pair is found, in the other process.
  EXPECT_EQ(Run(TIVVEL_BIN).code, 0);
  EXPECT_EQ(Panes(Windows(tivvel)).at(0), u"no cat.");
  EXPECT_TRUE(Received().empty());
}

TEST_F(RemoteCalls, ASearchThatFoundNothingHoldsNoOneUpOnceItsThreadWaits) {
  Make(u"Other", u"Window");   // the UI thread and its queue
  Join();
  // Looked for and not made: the name is free again once the thread waits.
  EXPECT_EQ(d.Run([] { return FindWindowW(u"TIVVEL", u"Tivvel"); }), nullptr);
  d.WaitIdle();
  pid_t tivvel = StartTivvel();
  Value state = Windows(tivvel);
  const Value* main = FindWindowIn(state, u"TIVVEL", u"Tivvel");
  ASSERT_NE(main, nullptr);
  // And this process finds it now.
  EXPECT_EQ(Number(d.Run([] { return FindWindowW(u"TIVVEL", u"Tivvel"); })), main->Get("hwnd")->Integer());
}
