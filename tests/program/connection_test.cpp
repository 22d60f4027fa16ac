// A store that cannot be reached: one "Warning" box, then the process ends
// with exit code 0. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "device/driver.h"
#include "objbase.h"
#include "store/task_store.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

LRESULT CALLBACK ConnectingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) ConnectTaskStore(hwnd);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Creates a window that connects in its creation, as the main window does,
// after prepare; then shows what the box says on stderr and taps its OK.
// Returning from here is a failure: the process should have ended.
void ConnectAndAnswer(void (*prepare)()) {
  tivvel::device::Driver d;
  d.Start([prepare] {
    prepare();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ConnectingProc;
    wc.lpszClassName = u"Connecting";
    RegisterClassW(&wc);
    CreateWindowExW(0, u"Connecting", u"Tivvel", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    return 0;
  });
  if (!d.WaitFor([] { return tivvel::device::TakeSnapshot().FindClass(u"#32770") != nullptr; })) return;
  auto snapshot = d.Windows();
  auto boxes = snapshot.All(u"#32770");
  const auto* box = boxes.front();
  std::u16string text;
  const tivvel::device::WindowInfo* ok = nullptr;
  for (const auto& window : snapshot.windows) {
    if (window.parent != box->hwnd) continue;
    if (window.className == u"STATIC" && !window.text.empty()) text = window.text;
    if (window.className == u"BUTTON") ok = &window;
  }
  std::fprintf(stderr, "boxes=%zu caption=[%s] text=[%s] owner=%s\n", boxes.size(), Narrow(box->text).c_str(),
               Narrow(text).c_str(), box->owner ? "some" : "none");
  if (ok) d.Tap(ok->Center());
  d.WaitExit(std::chrono::seconds(5));
}

class ConnectionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char pattern[] = "/tmp/tivvel-connection-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("TIVVEL_STORE", (folder_ + "/pim.sqlite").c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string folder_;
};

TEST_F(ConnectionDeathTest, ADamagedStoreFailsTheLogon) {
  std::ofstream(folder_ + "/pim.sqlite") << "this is no store, and it must stay as it is";
  EXPECT_EXIT(ConnectAndAnswer([] {}), ::testing::ExitedWithCode(0),
              "boxes=1 caption=\\[Warning\\] text=\\[Logon failed\\.\\] owner=none");
  std::ifstream in(folder_ + "/pim.sqlite");
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, "this is no store, and it must stay as it is");
}

TEST_F(ConnectionDeathTest, ACOMThatCannotStartInThisModeFailsTheInitialisation) {
  // The thread already runs COM apartment-threaded, so the multithreaded start is refused.
  EXPECT_EXIT(ConnectAndAnswer([] { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }),
              ::testing::ExitedWithCode(0),
              "boxes=1 caption=\\[Warning\\] text=\\[CoInitializeEx failed\\.\\] owner=none");
}

}  // namespace
