/*
 * Reads the process's windows into plain structs and writes those as JSON. TakeSnapshot walks the
 * window list, fills in what every window has, then picks a reader by class name for the contents
 * of list boxes, status bars, edit boxes, menu bars and popup menus. The kind it records decides
 * which extra keys WriteWindow adds. Once taken, a snapshot no longer touches the windows, so it
 * can be searched or written on another thread, while the taking itself belongs on the UI thread.
 */
#include "automation/automation_snapshot.h"

#include <unistd.h>

#include <algorithm>
#include <commctrl.h>

#include "user/screen.h"
#include "ipc/json.h"
#include "shell/classes.h"
#include "user/popup_menu.h"
#include "user/text.h"
#include "user/window.h"

namespace tivvel::automation {
namespace {

// A failed call gives an empty name, which matches no known class, so the window stays Plain.
// Names are cut at 127 characters, the buffer less its terminator.
std::u16string ClassName(HWND h) {
  WCHAR buffer[128];
  int n = GetClassNameW(h, buffer, 128);
  return std::u16string(buffer, n > 0 ? n : 0);
}

// Asked of the window itself: controls keep their own text.
std::u16string WindowText(HWND h) {
  // The reported length may exceed what is then copied, so the text is cut to the copied count.
  // For "Hello" the buffer has 6 places, the last for the terminator, and the result has 5.
  int length = GetWindowTextLengthW(h);
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  int copied = GetWindowTextW(h, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

// Uses the standard list box messages, so it sees what the control itself would answer. An error
// count of -1 leaves the items empty, as the loop never starts.
void ReadListBox(HWND h, WindowInfo& info) {
  int count = static_cast<int>(SendMessageW(h, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int len = static_cast<int>(SendMessageW(h, LB_GETTEXTLEN, i, 0));
    // An error length of -1 still gets one zeroed place, so the item reads as empty text and stays
    // in the list, keeping positions in step with the selected index.
    std::vector<WCHAR> buffer(static_cast<size_t>(len > 0 ? len : 0) + 1, 0);
    SendMessageW(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buffer.data()));
    info.items.push_back(
        ListItemInfo{std::u16string(buffer.data()), static_cast<LONG_PTR>(SendMessageW(h, LB_GETITEMDATA, i, 0))});
  }
  // LB_GETCURSEL answers -1 when nothing is selected, the same value the field starts with.
  info.selected = static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0));
  info.itemHeight = static_cast<int>(SendMessageW(h, LB_GETITEMHEIGHT, 0, 0));
  info.topIndex = static_cast<int>(SendMessageW(h, LB_GETTOPINDEX, 0, 0));
}

void ReadStatusBar(HWND h, WindowInfo& info) {
  // With a count of zero the message just returns the number of parts; the second call fills in
  // that many right edges. These are client coordinates, unlike the rectangles in the snapshot,
  // and -1 means the part reaches the bar's right end.
  int count = static_cast<int>(SendMessageW(h, SB_GETPARTS, 0, 0));
  std::vector<int> edges(count > 0 ? count : 0);
  if (count > 0) SendMessageW(h, SB_GETPARTS, count, reinterpret_cast<LPARAM>(edges.data()));
  info.parts = edges;
  for (int i = 0; i < count; ++i) {
    // The low word is the length; the high word holds the drawing style and would give a wildly
    // wrong size if kept.
    int len = LOWORD(SendMessageW(h, SB_GETTEXTLENGTHW, i, 0));
    std::vector<WCHAR> buffer(static_cast<size_t>(len) + 1, 0);
    SendMessageW(h, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(buffer.data()));
    info.panes.emplace_back(buffer.data());
  }
}

// Takes the positions through the two pointers because the message's return value packs them into
// 16 bits each. Equal positions mean a caret with nothing selected.
void ReadEdit(HWND h, WindowInfo& info) {
  DWORD start = 0, end = 0;
  SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  info.selection = std::make_pair(static_cast<int>(start), static_cast<int>(end));
}

// The buttons of the menu bar (and the taskbar's ok) through their toolbar
// messages.
void ReadButtons(HWND h, WindowInfo& info) {
  int count = static_cast<int>(SendMessageW(h, TB_BUTTONCOUNT, 0, 0));
  // The toolbar answers in its own client coordinates. With the client area at (0, 294), a button
  // at left 8, top 0 is recorded at left 8, top 294.
  RECT client = user::ScreenClientRectOf(h);
  for (int i = 0; i < count; ++i) {
    TBBUTTON button{};
    RECT rect{};
    WCHAR tooltip[80] = {0};
    SendMessageW(h, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
    SendMessageW(h, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rect));
    SendMessageW(h, TB_GETTOOLTIPTEXT, i, reinterpret_cast<LPARAM>(tooltip));
    OffsetRect(&rect, client.left, client.top);
    info.buttons.push_back(ButtonInfo{button.idCommand, rect, tooltip});
  }
  // An empty rectangle means there is no overflow button; it is left unshifted, and WriteWindow
  // then omits the key.
  info.overflow = shell::MenuBarOverflowButton(h);
  if (!IsRectEmpty(&info.overflow)) OffsetRect(&info.overflow, client.left, client.top);
}

// Goes through an unsigned type so that a handle with its top bit set is not sign-extended into a
// negative number where pointers are 32 bits wide.
int64_t Handle(HWND h) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(h)); }

// Writes edges, not a size: a rectangle at (10, 20), 30 wide and 5 high, becomes [10,20,40,25].
void WriteRect(ipc::json::Writer& w, const RECT& r) {
  w.BeginArray().Number(r.left).Number(r.top).Number(r.right).Number(r.bottom).EndArray();
}

// The keys up to "rect" are written for every window, the rest by kind. "items" has two shapes:
// text and data for a list box; id, text, rect, separator and submenu for a popup menu. A reader
// of the JSON has to tell them apart by class.
void WriteWindow(ipc::json::Writer& w, const WindowInfo& info) {
  w.BeginObject();
  w.Key("hwnd").Number(Handle(info.hwnd));
  w.Key("pid").Number(info.pid);
  w.Key("parent").Number(Handle(info.parent));
  w.Key("owner").Number(Handle(info.owner));
  w.Key("class").String(info.className);
  w.Key("text").String(info.text);
  w.Key("id").Number(info.id);
  w.Key("style").Number(info.style);
  w.Key("visible").Bool(info.visible);
  w.Key("enabled").Bool(info.enabled);
  w.Key("rect");
  WriteRect(w, info.rect);
  switch (info.kind) {
    case WindowInfo::Kind::ListBox:
      w.Key("items").BeginArray();
      for (const auto& item : info.items)
        w.BeginObject().Key("text").String(item.text).Key("data").Number(item.data).EndObject();
      w.EndArray();
      w.Key("selected").Number(info.selected);
      w.Key("itemHeight").Number(info.itemHeight);
      w.Key("topIndex").Number(info.topIndex);
      break;
    case WindowInfo::Kind::StatusBar:
      w.Key("parts").BeginArray();
      for (int edge : info.parts) w.Number(edge);
      w.EndArray();
      w.Key("panes").BeginArray();
      for (const auto& pane : info.panes) w.String(pane);
      w.EndArray();
      break;
    case WindowInfo::Kind::Edit:
      if (info.selection)
        w.Key("selection").BeginArray().Number(info.selection->first).Number(info.selection->second).EndArray();
      break;
    case WindowInfo::Kind::MenuBar:
      w.Key("buttons").BeginArray();
      for (const auto& b : info.buttons) {
        w.BeginObject().Key("command").Number(b.command).Key("rect");
        WriteRect(w, b.rect);
        w.Key("tooltip").String(b.tooltip).EndObject();
      }
      w.EndArray();
      if (!IsRectEmpty(&info.overflow)) {
        w.Key("overflow");
        WriteRect(w, info.overflow);
      }
      break;
    case WindowInfo::Kind::PopupMenu:
      w.Key("items").BeginArray();
      for (const auto& item : info.menuItems) {
        w.BeginObject().Key("id").Number(item.id).Key("text").String(item.text).Key("rect");
        WriteRect(w, item.rect);
        w.Key("separator").Bool(item.separator).Key("submenu").Bool(item.submenu).EndObject();
      }
      w.EndArray();
      break;
    case WindowInfo::Kind::Plain:
      break;
  }
  w.EndObject();
}

}  // namespace

// The pointer leads into the windows vector, as do those from the other searches, so it must not
// outlive the snapshot or a change to that vector.
const WindowInfo* Snapshot::Find(HWND hwnd) const {
  for (const auto& w : windows)
    if (w.hwnd == hwnd) return &w;
  return nullptr;
}

// Compares case exactly, unlike the class checks in TakeSnapshot, so the name must be spelled as
// the window reports it.
const WindowInfo* Snapshot::FindClass(std::u16string_view className) const {
  for (const auto& w : windows)
    if (w.className == className) return &w;
  return nullptr;
}

// Looks at direct children only; a control nested deeper is found through its own parent.
const WindowInfo* Snapshot::FindChild(HWND parent, int id) const {
  for (const auto& w : windows)
    if (w.parent == parent && w.id == id) return &w;
  return nullptr;
}

const WindowInfo* Snapshot::FindText(std::u16string_view className, std::u16string_view text) const {
  for (const auto& w : windows)
    if (w.className == className && w.text == text) return &w;
  return nullptr;
}

std::vector<const WindowInfo*> Snapshot::All(std::u16string_view className) const {
  std::vector<const WindowInfo*> out;
  for (const auto& w : windows)
    if (w.className == className) out.push_back(&w);
  return out;
}

// Must run on the UI thread because GetActiveWindow and GetFocus answer for the calling thread;
// elsewhere they would give null.
Snapshot TakeSnapshot() {
  Snapshot s;
  s.screen = user::ScreenSize();
  s.foreground = GetForegroundWindow();
  s.active = GetActiveWindow();
  s.focus = GetFocus();
  for (HWND h : user::AllWindows()) {
    // Reading a window sends it messages, and a handler may destroy a window still to come, so
    // each handle is checked just before its turn.
    if (!user::IsLiveWindow(h)) continue;
    WindowInfo info;
    info.hwnd = h;
    info.pid = static_cast<int>(getpid());
    info.parent = user::ParentOf(h);
    info.owner = user::OwnerOf(h);
    info.className = ClassName(h);
    info.text = WindowText(h);
    // Only a child has a control id, so a window without a parent gets 0.
    info.id = info.parent ? static_cast<int>(user::ControlIdOf(h)) : 0;
    info.style = user::StyleOf(h);
    info.visible = IsWindowVisible(h);
    info.enabled = IsWindowEnabled(h);
    info.rect = user::ScreenRectOf(h);
    // The class name alone decides: a list box registered under another name stays Plain, with no
    // items read.
    if (user::EqualsNoCase(info.className, u"LISTBOX")) {
      info.kind = WindowInfo::Kind::ListBox;
      ReadListBox(h, info);
    } else if (user::EqualsNoCase(info.className, STATUSCLASSNAMEW)) {
      info.kind = WindowInfo::Kind::StatusBar;
      ReadStatusBar(h, info);
    } else if (user::EqualsNoCase(info.className, u"EDIT")) {
      info.kind = WindowInfo::Kind::Edit;
      ReadEdit(h, info);
    } else if (user::EqualsNoCase(info.className, shell::kMenuBarClassName) ||
               user::EqualsNoCase(info.className, shell::kTaskbarClassName)) {
      info.kind = WindowInfo::Kind::MenuBar;
      ReadButtons(h, info);
    } else if (info.className == user::kPopupMenuClassName) {
      info.kind = WindowInfo::Kind::PopupMenu;
      for (const auto& item : user::PopupMenuItems(h))
        info.menuItems.push_back(
            MenuItemInfo{static_cast<int>(item.id), item.text, item.rect, item.separator, item.submenu});
    }
    s.windows.push_back(std::move(info));
  }
  return s;
}

// The active window is held in the snapshot but not written here. Windows keep their order, so
// parents still come before children in the JSON.
std::string SnapshotJson(const Snapshot& s) {
  ipc::json::Writer w;
  w.BeginObject();
  w.Key("screen").BeginArray().Number(s.screen.cx).Number(s.screen.cy).EndArray();
  w.Key("foreground").Number(Handle(s.foreground));
  w.Key("focus").Number(Handle(s.focus));
  w.Key("windows").BeginArray();
  for (const auto& info : s.windows) WriteWindow(w, info);
  w.EndArray();
  w.EndObject();
  return w.Take();
}

}  // namespace tivvel::automation
