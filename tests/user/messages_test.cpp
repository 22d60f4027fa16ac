// Messages: sending across threads, nested loops, accelerators, timers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "automation/driver.h"
#include "user/message_log.h"
#include "user/modal_loop.h"

using namespace tivvel;
using namespace tivvel::test;
using tivvel::user::RunModalLoop;

TEST(Messages, SendFromAnotherThreadWaitsForTheResult) {
  automation::Driver d;
  HWND main = d.Run([] { return MakeTopLevel(u"Main"); });
  // The test thread is not the window's thread: the call is handed over.
  WCHAR buffer[16];
  // WM_GETTEXT returns the length without the terminator, so "Main" gives 4.
  EXPECT_EQ(SendMessageW(main, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_EQ(std::u16string(buffer), u"Main");
  EXPECT_TRUE(SetWindowTextW(main, u"Renamed"));
  EXPECT_EQ(d.Windows().Find(main)->text, u"Renamed");
  EXPECT_EQ(GetWindowTextW(main, buffer, 4), 3);   // bounded: count - 1 units and a terminator
  EXPECT_EQ(std::u16string(buffer), u"Ren");
}

TEST(Messages, NestedLoopKeepsDispatchingOtherWindowsMessages) {
  automation::Driver d;
  d.Run([] {
    HWND main = MakeTopLevel(u"Main");
    HWND other = MakeTopLevel(u"Other");
    ClearLog();
    PostMessageW(main, WM_APP, 1, 0);
    PostMessageW(other, WM_APP, 2, 0);
    bool done = false;
    // This timer is what ends the loop: its message makes the filter set done, which the first
    // lambda reports. Both WM_APP messages are posted before it, so they are already waiting when
    // the loop starts.
    SetTimer(other, 9, 10, nullptr);
    RunModalLoop([&] { return done; }, [&](MSG& m) {
      if (m.message == WM_TIMER) done = true;
      // The filter only watches. It returns false for the timer message too, and the checks below
      // expect that message to reach its window all the same.
      return false;
    });
    KillTimer(other, 9);
    EXPECT_EQ(Received(main, WM_APP).size(), 1u);
    EXPECT_EQ(Received(other, WM_APP).size(), 1u);
    // Exactly one: the message that set done is still dispatched, and the loop ends before a
    // second tick is handled.
    EXPECT_EQ(Received(other, WM_TIMER).size(), 1u);
  });
}

TEST(Messages, QuitInsideANestedLoopEndsItAndReachesTheOuterLoop) {
  automation::Driver d;
  d.Run([] {
    MakeTopLevel(u"Main");
    // The quit is pending before the loop begins. The loop's own condition is never true, so only
    // the quit can end it, and the false result tells the caller so.
    PostQuitMessage(3);
    EXPECT_FALSE(RunModalLoop([] { return false; }));
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT, so the nested loop must leave the quit, with its exit
    // code 3, for the next loop to find.
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
  });
}

namespace {

// A message loop like a program's: accelerators first, then translation.
int RunLoopWithAccelerators(HWND target, HACCEL table) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    // A key that became a command goes no further: without this continue it would also be
    // translated to a character and dispatched to the focus window.
    if (TranslateAcceleratorW(target, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

struct AcceleratorCase {
  const char* key;
  int command;   // 0: no command, the key reaches the focus window
};

}  // namespace

TEST(Messages, AcceleratorsTranslateCharactersAndVirtualKeysInTheLoopThatAsks) {
  // Static, so that lambdas without captures can use the handles; the one that becomes a window
  // procedure below cannot have captures.
  static HWND main = nullptr;
  static HWND focus = nullptr;
  automation::Driver d;
  d.Start([] {
    main = MakeTopLevel(u"Main");
    focus = MakeChild(main, 4, RECT{0, 0, 100, 100});
    SetFocus(focus);
    // The first entry has no FVIRTKEY and so matches the character '+', whichever keys produce it.
    // The others match a virtual key together with its exact modifiers: "ctrl+c" gives 40010, but
    // "c" and "shift+c" give nothing, and "ctrl+Space" misses the VK_SPACE entry because that one
    // lacks FCONTROL.
    ACCEL entries[] = {
        {FNOINVERT, u'+', 40011},
        {FVIRTKEY | FCONTROL | FNOINVERT, 'C', 40010},
        {FVIRTKEY | FNOINVERT, VK_SPACE, 40014},
        {FVIRTKEY | FNOINVERT, VK_RETURN, 40013},
    };
    HACCEL table = CreateAcceleratorTableW(entries, 4);
    return RunLoopWithAccelerators(main, table);
  });
  const AcceleratorCase cases[] = {
      {"+", 40011}, {"ctrl+c", 40010}, {"c", 0}, {"shift+c", 0}, {"Space", 40014},
      {"ctrl+Space", 0}, {"Enter", 40013}, {"a", 0}, {"F2", 0},
  };
  for (const auto& c : cases) {
    d.Run([] { ClearLog(); });
    ASSERT_TRUE(d.Key(c.key)) << c.key;
    d.Run([&] {
      auto commands = Received(main, WM_COMMAND);
      if (c.command) {
        ASSERT_EQ(commands.size(), 1u) << c.key;
        EXPECT_EQ(LOWORD(commands[0].wParam), c.command) << c.key;
        // In WM_COMMAND a high word of 1 marks an accelerator; a menu choice has 0 there.
        EXPECT_EQ(HIWORD(commands[0].wParam), 1) << c.key;
        EXPECT_TRUE(Received(focus, WM_CHAR).empty()) << c.key;
      } else {
        EXPECT_TRUE(commands.empty()) << c.key;
        EXPECT_EQ(Received(focus, WM_KEYDOWN).size(), 1u) << c.key;
      }
    });
  }
  // Inside a nested loop "+" is a plain character: the table belongs to the
  // outer loop only.
  d.Run([] {
    ClearLog();
    // This procedure replaces LogProc without chaining to it, so it must log for itself. It logs
    // after handling, which puts WM_APP in the log only once the nested loop has ended. That loop
    // runs until the focus window has received a character.
    SetWindowLongW(main, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_APP) RunModalLoop([] { return !Received(focus, WM_CHAR).empty(); });
      MessageLog().push_back(LoggedMessage{h, m, w, l});
      return DefWindowProcW(h, m, w, l);
    }));
    // Posted, so this lambda returns at once and the nested loop starts when WM_APP is dispatched.
    // A send from here would not return until a character had arrived.
    PostMessageW(main, WM_APP, 0, 0);
  });
  // Gives the posted WM_APP time to be taken up, so that the key meets the nested loop and not the
  // outer one with its table.
  d.WaitIdle();
  ASSERT_TRUE(d.Key("+"));
  d.Run([] {
    auto chars = Received(focus, WM_CHAR);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(u'+'));
    EXPECT_TRUE(Received(main, WM_COMMAND).empty());
  });
}

TEST(Messages, TimersRepeatUntilKilled) {
  automation::Driver d;
  HWND main = d.Run([] {
    HWND h = MakeTopLevel(u"Main");
    SetTimer(h, 5, 5, nullptr);
    return h;
  });
  // Three ticks from a single SetTimer call show that the timer repeats without being set again.
  EXPECT_TRUE(d.WaitFor([&] { return Received(main, WM_TIMER).size() >= 3; }));
  d.Run([&] {
    EXPECT_TRUE(KillTimer(main, 5));
    // The second call fails because the first has already removed the timer.
    EXPECT_FALSE(KillTimer(main, 5));
    EXPECT_EQ(Received(main, WM_TIMER)[0].wParam, 5u);
  });
}

// PeekMessage's PM_QS_ kinds: only what is asked for is taken or handled,
// and another thread's send waits for a look that allows it.
TEST(Messages, PeekLooksOnlyAtTheKindsAsked) {
  automation::Driver d;
  HWND main = d.Run([] { return MakeTopLevel(u"Main"); });
  d.WaitIdle();
  d.Run([&] {
    ClearLog();
    std::atomic<bool> sending{false};
    // SendMessageW blocks this thread until the window's thread handles the message. The flag is
    // set just before the call, so it shows only that the send is about to happen; the sleep below
    // covers the rest.
    std::thread other([&] {
      sending = true;
      SendMessageW(main, WM_APP + 2, 0, 0);
    });
    while (!sending) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));   // let the send reach the queue
    InvalidateRect(main, nullptr, TRUE);
    // From here three kinds of work wait at once: a sent message, a pending paint and this posted
    // message. Each look below names one kind and must leave the others alone.
    PostMessageW(main, WM_APP, 1, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) << "paint is no posted message";
    EXPECT_TRUE(Received(main, WM_APP + 2).empty()) << "sent work handled by a look at posted messages";
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    while (Received(main, WM_APP + 2).empty()) PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    // The join comes after the loop has seen the sent message handled. Joining earlier would block
    // this thread while the sender waits for it to look at its queue.
    other.join();
  });
}
