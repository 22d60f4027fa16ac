#include "user/display_link.h"

#include <atomic>

#include "user/focus.h"
#include "user/input.h"
#include "user/message_queue.h"
#include "user/screen.h"
#include "user/window_object.h"

namespace tivvel::user {
namespace {

std::atomic<void (*)()> presenter{nullptr};
std::atomic<MessageQueue*> displayQueue{nullptr};

// As the program's Exit would: its own top-level windows are asked to close;
// their destruction ends any modal loop and the program. Shell windows and
// owned windows (dialogs) go with their program.
void RequestClose() {
  for (HWND h : TopLevelWindows()) {
    Window* w = WindowOf(h);
    if (w && !w->owner && !w->neverActivate && !w->destroying) PostMessageW(h, WM_CLOSE, 0, 0);
  }
}

}  // namespace

void AttachDisplay(void (*present)()) {
  displayQueue = &MessageQueue::Current();
  presenter = present;
}

void DetachDisplay() {
  presenter = nullptr;
  displayQueue = nullptr;
}

void PresentScreen() {
  if (auto present = presenter.load()) present();
}

void HandleDisplayEvent(const DisplayEvent& event) {
  if (event.kind == DisplayEvent::Kind::Input) {
    user::PostInput(event.input);
    return;
  }
  MessageQueue* ui = displayQueue.load();
  if (!ui) return;
  ui->RunSent([&event] {
    switch (event.kind) {
      case DisplayEvent::Kind::Resize: user::SetScreenSize(event.size); break;
      case DisplayEvent::Kind::CloseRequest: RequestClose(); break;
      // The device is in front while its desktop window has the input focus.
      case DisplayEvent::Kind::Focus: SetProcessInFront(event.focused); break;
      case DisplayEvent::Kind::Input: break;
    }
  });
}

void AnswerDisplayEvents() { MessageQueue::Current().HandleSent(); }

std::u16string TitleInFront() {
  if (Window* w = WindowOf(GetForegroundWindow()); w && !w->text.empty()) return w->text;
  return u"Tivvel";
}

HICON IconInFront() {
  HICON icon = nullptr;
  for (Window* w = WindowOf(GetForegroundWindow()); w && !icon; w = WindowOf(w->owner))
    icon = w->windowClass ? w->windowClass->wc.hIcon : nullptr;
  return icon;
}

}  // namespace tivvel::user
