// The window system's side of the display. A display back-end decides
// nothing about windows: it says what happened (DisplayEvent) and gets what
// to show (the screen, the title and icon of the program in front); who is
// in front and which windows a close request reaches are decided here.
//
// The display attaches on the UI thread when it starts and detaches when it
// stops; display events run on that thread.
#pragma once
#include <string>
#include <windows.h>

#include "kernel/input_event.h"

namespace tivvel::user {

// present is called each time the screen should be shown (PresentScreen).
void AttachDisplay(void (*present)());
void DetachDisplay();
// Shows what was composed since the last time; nothing while no display is
// attached. UI thread.
void PresentScreen();

struct DisplayEvent {
  enum class Kind {
    Input,          // a tap, a key, typed text, the wheel: input
    Resize,         // the screen became size device pixels
    CloseRequest,   // the desktop asks the device's programs to end
    Focus,          // the desktop window gained (focused) or lost the input focus
  };
  Kind kind = Kind::Input;
  kernel::InputEvent input;
  SIZE size{};
  bool focused = false;
};

// Any thread (a back-end's own). Input joins the input queue at once; the
// others run on the UI thread, and this returns once they have (or at once,
// when no display is attached).
void HandleDisplayEvent(const DisplayEvent& event);
// The UI thread, while it waits for a back-end's thread to end: answers what
// that thread asked of it.
void AnswerDisplayEvents();

// What the display shows besides the screen: the title of the program in
// front ("Tivvel" when it has none), its window class's icon (a dialog shows
// its owner's; null when no window of this process is in front), and whether
// this process is in front (user/focus.h). UI thread.
std::u16string TitleInFront();
HICON IconInFront();

}  // namespace tivvel::user
