/*
 * Runs the whole program inside the test process and checks it from two sides: the screen, through
 * snapshots and input sent by d, and the stored tasks, through a second handle on the same store
 * file. SetUp prepares the environment and the store, a test adds its tasks, and StartTivvel then
 * brings up the main window that the screen helpers rely on.
 */
#include "app/app_fixture.h"

#include <stdlib.h>

#include "shell/application.h"

namespace tivvel::test {

void AppTest::SetUp() {
  setenv("TIVVEL_STORE", (folder + "/pim.sqlite").c_str(), 1);
  setenv("TIVVEL_RUNTIME", (folder + "/run").c_str(), 1);
  setenv("TIVVEL_CLOCK", "2026-12-22T09:00", 1);
  setenv("TIVVEL_DISPLAY", "headless", 1);
  HRESULT error = S_OK;
  std::string message;
  store = pim::Store::Open(folder + "/pim.sqlite", &error, &message);
  // A fatal failure in SetUp makes googletest skip the test body, so tests use store without
  // checking it.
  ASSERT_TRUE(store) << message;
}

void AppTest::TearDown() {
  store.reset();
}

LONG AppTest::AddTask(const std::u16string& subject, LONG importance, const std::u16string& categories,
                      bool complete, DATE start, DATE due) {
  pim::TaskFields fields;
  fields.subject = subject;
  fields.importance = importance;
  fields.categories = categories;
  fields.complete = complete;
  fields.start = start;
  fields.due = due;
  LONG oid = 0;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(store->CreateTask(fields, &oid), S_OK);
  return oid;
}

pim::TaskRecord AppTest::StoredTask(LONG oid) {
  pim::TaskRecord record;
  EXPECT_EQ(store->GetTask(oid, &record), S_OK) << oid;
  return record;
}

int AppTest::StoredTaskCount() {
  int n = 0;
  // Counts in the store, not in the list, so a filter on the screen does not change the result.
  store->ForEachTask([&](const pim::Store::TaskView&) { ++n; });
  return n;
}

void AppTest::BeginTivvel(const char* screen) {
  if (screen) setenv("TIVVEL_SCREEN", screen, 1);
  d.Start([] {
    // WinMain takes a writable command line, and static keeps the buffer alive while the program
    // runs.
    static WCHAR commandLine[1] = {0};
    return WinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOW);
  });
}

void AppTest::StartTivvel(const char* screen) {
  BeginTivvel(screen);
  ASSERT_TRUE(d.WaitFor([] { return FindWindowW(u"TIVVEL", u"Tivvel") != nullptr; }));
  // The window can be found as soon as it exists, perhaps before its first rebuild is done;
  // waiting for idle lets that finish.
  d.WaitIdle();
}

// The result points into s, so callers keep the snapshot in a named variable for as long as they
// use it.
const automation::WindowInfo& AppTest::TaskList(const automation::Snapshot& s) {
  HWND main = s.FindText(u"TIVVEL", u"Tivvel")->hwnd;
  const automation::WindowInfo* list = s.FindChild(main, 4);
  EXPECT_NE(list, nullptr);
  return *list;
}

const automation::WindowInfo& AppTest::StatusBar(const automation::Snapshot& s) {
  HWND main = s.FindText(u"TIVVEL", u"Tivvel")->hwnd;
  const automation::WindowInfo* bar = s.FindChild(main, 105);
  EXPECT_NE(bar, nullptr);
  return *bar;
}

std::vector<std::u16string> AppTest::Rows() {
  automation::Snapshot s = Screen();
  std::vector<std::u16string> rows;
  for (auto& item : TaskList(s).items) rows.push_back(item.text);
  return rows;
}

std::vector<std::u16string> AppTest::Panes() {
  automation::Snapshot s = Screen();
  return StatusBar(s).panes;
}

int AppTest::SelectedRow() {
  automation::Snapshot s = Screen();
  return TaskList(s).selected;
}

const automation::WindowInfo* AppTest::Dialog(const automation::Snapshot& s, std::u16string_view caption) {
  // Message boxes share this window class with dialogs, so the delete confirmation is found here
  // too, by the task's subject.
  for (const automation::WindowInfo* w : s.All(u"#32770"))
    if (w->visible && w->text == caption) return w;
  return nullptr;
}

void AppTest::TapButton(std::u16string_view caption, std::u16string_view button) {
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, caption);
  ASSERT_NE(dialog, nullptr) << "no dialog";
  for (const auto& w : s.windows) {
    // The text must match whole, ampersand included: the filter dialog's button is "&Clear".
    if (w.parent == dialog->hwnd && w.className == u"BUTTON" && w.text == button) {
      d.Tap(w.Center());
      return;
    }
  }
  FAIL() << "no such button";
}

POINT AppTest::RowCenter(int row) {
  automation::Snapshot s = Screen();
  const automation::WindowInfo& list = TaskList(s);
  HWND hwnd = list.hwnd;
  RECT r = d.Run([&] {
    RECT rect{};
    // The rectangle comes in client coordinates, while taps need screen ones. With the client area
    // at 2,28, a row at 0,16,200,32 becomes 2,44,202,60, and its centre 102,52.
    SendMessageW(hwnd, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
  });
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void AppTest::TapRow(int row) { d.Tap(RowCenter(row)); }

DATE Day(int offsetFromToday) {
  SYSTEMTIME t{};
  // The same day as TIVVEL_CLOCK in SetUp; change both together. The time stays zero, so Day(0) is
  // midnight, and since a DATE counts in days, Day(10) is 2027-01-01.
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 22;
  DATE today = 0;
  SystemTimeToVariantTime(&t, &today);
  return today + offsetFromToday;
}

}  // namespace tivvel::test
