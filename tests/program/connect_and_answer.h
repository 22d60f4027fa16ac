// A window that connects to the task store in its creation, as the main
// window does, on the in-process device; the "Warning" box that a failed
// connection shows is described on stderr ("boxes=N caption=[...] text=[...]
// owner=none|some") and answered with its OK, after which the process should
// have ended: returning is a failure. For death tests.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "automation/driver.h"
#include "store/task_store.h"

namespace tivvel::test {

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

inline LRESULT CALLBACK ConnectingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) ConnectTaskStore(hwnd);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// prepare runs on the UI thread before the window is made.
inline void ConnectAndAnswer(const std::function<void()>& prepare = nullptr) {
  automation::Driver d;
  d.Start([prepare] {
    if (prepare) prepare();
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
  if (!d.WaitFor([] { return automation::TakeSnapshot().FindClass(u"#32770") != nullptr; })) return;
  automation::Snapshot snapshot = d.Windows();
  auto boxes = snapshot.All(u"#32770");
  const automation::WindowInfo* box = boxes.front();
  std::u16string text;
  const automation::WindowInfo* ok = nullptr;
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

}  // namespace tivvel::test
