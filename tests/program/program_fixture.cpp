/*
 * Runs the program's core on a driver's UI thread over a store file in a temporary folder, while
 * the test thread seeds and reads that store through a connection of its own. A test seeds first,
 * then Open builds the windows and makes the first rebuild. Actions are posted to TestMainProc,
 * which records the list in afterAction and then raises actionsDone, the counter that PostAction
 * and WaitActionDone watch. TearDown takes the window side down before it logs the seeding
 * connection off.
 */
#include "program/program_fixture.h"

#include <commctrl.h>
#include <windbase.h>

#include <cstdio>

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_actions.h"
#include "store/task_store.h"

namespace program_test {

namespace {

// The editor is a dialog captioned "Task".
bool EditorShown() {
  // Message boxes have the class #32770 too, so the caption decides: a delete confirmation in
  // front does not count as the editor.
  auto snapshot = tivvel::automation::TakeSnapshot();
  const auto* dialog = snapshot.FindClass(u"#32770");
  return dialog && dialog->text == u"Task";
}

// Rows built by the rebuild start with an importance marker or spaces, so this leading invisible
// character keeps the text from equalling a real row.
const char16_t SentinelText[] = u"\u2063sentinel";

// Stands in for the main window: it is logged on, so the store's change
// messages come here, and it starts the actions that wait for the user.
LRESULT CALLBACK TestMainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DB_CEOID_CREATED:
    case DB_CEOID_RECORD_DELETED:
    case DB_CEOID_CHANGED:
      HandleStoreNotification(message, wParam, lParam);
      return 0;
    case RunDeleteTask:
    case RunDeleteListedTasks:
    case RunOpenTask:
    case RunNewTask:
      // These calls return only once the user has finished with the box or editor, so the two
      // lines after them run late, not when the message arrives.
      if (message == RunDeleteTask) DeleteTask(static_cast<LONG>(wParam));
      if (message == RunDeleteListedTasks) DeleteListedTasks();
      if (message == RunOpenTask) OpenTask(static_cast<LONG>(wParam));
      if (message == RunNewTask) NewTask();
      afterAction = ReadList();
      // Raised last, so whoever sees the new count finds afterAction already filled.
      ++actionsDone;
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The list box writes a terminator too, so the buffer has one unit more than the text and is cut
// back afterwards: "   t0999" has length 8, is read into 9 units and ends as 8. A row that does
// not exist gives LB_ERR, which is negative, and so an empty text.
std::u16string ListText(int row) {
  int length = static_cast<int>(SendMessageW(taskList, LB_GETTEXTLEN, row, 0));
  if (length < 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(taskList, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// A plain cast that adds no reference, so the single Release in Seed and Read gives up the one the
// item came with. Valid only for items that are tasks.
ITask* AsTask(IDispatch* item) { return static_cast<ITask*>(item); }

}  // namespace

ListState afterAction;
int actionsDone;

ListState ReadList() {
  ListState state;
  int count = static_cast<int>(SendMessageW(taskList, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    state.rows.push_back(Row{ListText(row), static_cast<LONG>(SendMessageW(taskList, LB_GETITEMDATA, row, 0))});
  // LB_ERR, which is -1, when no row is selected; the tests compare it directly with selectedRow.
  state.selected = static_cast<int>(SendMessageW(taskList, LB_GETCURSEL, 0, 0));
  return state;
}

std::vector<std::u16string> ReadPanes() {
  std::vector<std::u16string> panes;
  for (int pane = 0; pane < 4; ++pane) {
    // The high word of the result holds the pane's drawing style, so only the low word is the
    // length.
    int length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, pane, 0));
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(statusBar, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    panes.push_back(text);
  }
  return panes;
}

// The box is created without LBS_SORT, so the row goes to the end. Only the box changes;
// listedCount and ListedTasks do not know of this row.
void AddSentinelRow() { SendMessageW(taskList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SentinelText)); }

bool SentinelRowPresent() {
  // A start index of -1 searches from the first row, and the exact form does not accept a mere
  // prefix.
  return SendMessageW(taskList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(SentinelText)) !=
         LB_ERR;
}

void ProgramTest::SetUp() {
  // RunWriter passes no path: its child process inherits this variable.
  setenv("TIVVEL_STORE", (folder_ + "/pim.sqlite").c_str(), 1);
  // Must stay the same day as the Today constant, from which the tests compute start and due
  // dates.
  setenv("TIVVEL_CLOCK", "2026-12-22T10:00", 1);
  setenv("TIVVEL_DISPLAY", "headless", 1);
  // The program's state as at process start, for runs of several tests in one process.
  categoryFilter[0] = 0;
  textFilter[0] = 0;
  // With these defaults completed tasks and tasks that start on a later day are not listed, so a
  // test that wants them sets the filters and rebuilds.
  statusFilter = StatusActive;
  dateFilter = DateCurrent;
  actionsDone = 0;
  // A thread already initialized would give S_FALSE, so each test needs the CoUninitialize of the
  // one before it.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                             reinterpret_cast<LPVOID*>(&seeder_)),
            S_OK);
  ASSERT_EQ(seeder_->Logon(nullptr), S_OK);
}

void ProgramTest::TearDown() {
  // Empty when the test never called Open. The window must be destroyed by the thread that created
  // it, hence the Run, and the driver can go only after that.
  if (driver_) {
    d().Run([] {
      if (taskStore) DisconnectTaskStore();
      DestroyWindow(mainWindow);
    });
    driver_.reset();
  }
  if (seeder_) {
    seeder_->Logoff();
    seeder_->Release();
  }
  CoUninitialize();
}

LONG ProgramTest::Seed(const TaskSpec& spec) {
  IFolder* folder = nullptr;
  IPOutlookItemCollection* items = nullptr;
  IDispatch* item = nullptr;
  EXPECT_EQ(seeder_->GetDefaultFolder(olFolderTasks, &folder), S_OK);
  EXPECT_EQ(folder->get_Items(&items), S_OK);
  EXPECT_EQ(items->Add(&item), S_OK);
  ITask* task = AsTask(item);
  EXPECT_EQ(task->put_Subject(spec.subject.c_str()), S_OK);
  EXPECT_EQ(task->put_Importance(spec.importance), S_OK);
  EXPECT_EQ(task->put_Categories(spec.categories.c_str()), S_OK);
  EXPECT_EQ(task->put_StartDate(spec.start), S_OK);
  EXPECT_EQ(task->put_DueDate(spec.due), S_OK);
  EXPECT_EQ(task->put_Complete(spec.complete ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  // TaskSpec knows only whether a task recurs, so a weekly pattern stands for any recurrence; Read
  // likewise gives back just the flag.
  if (spec.recurring) {
    EXPECT_EQ(task->put_RecurrenceType(olRecursWeekly), S_OK);
  }
  EXPECT_EQ(task->Save(), S_OK);
  LONG oid = 0;
  EXPECT_EQ(task->get_Oid(&oid), S_OK);
  task->Release();
  items->Release();
  folder->Release();
  return oid;
}

void ProgramTest::SeedMany(int n, const std::u16string& prefix, LONG importance) {
  for (int i = 0; i < n; ++i) {
    // Adding 10000 and dropping the first digit pads to four: 7 becomes "10007", then "0007". The
    // equal width makes subject order the same as seeding order, with t0999 before t1000, for n up
    // to 10000.
    std::string digits = std::to_string(10000 + i).substr(1);
    TaskSpec spec;
    spec.subject = prefix + std::u16string(digits.begin(), digits.end());
    spec.importance = importance;
    Seed(spec);
  }
}

void ProgramTest::Open() {
  driver_.emplace();
  d().Run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TestMainProc;
    wc.lpszClassName = u"ProgramTestMain";
    RegisterClassW(&wc);
    mainWindow = CreateWindowExW(0, u"ProgramTestMain", u"Tivvel", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(mainWindow, &client);
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, u"", WS_CHILD | WS_VISIBLE | CCS_NOPARENTALIGN, 0,
                                client.bottom - 20, client.right, 20, mainWindow, reinterpret_cast<HMENU>(105),
                                nullptr, nullptr);
    // Right edges of the four panes that ReadPanes reads; -1 runs the last one to the end of the
    // bar.
    int parts[4] = {60, 120, 180, -1};
    SendMessageW(statusBar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    // Without LBS_SORT the rows stay in the order in which the rebuild adds them, by importance
    // first, which sorting by text would destroy.
    taskList = CreateWindowExW(0, u"LISTBOX", u"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 0, 0,
                               client.right, client.bottom - 20, mainWindow, reinterpret_cast<HMENU>(4), nullptr,
                               nullptr);
    SeedCategoryTable();
    ConnectTaskStore(mainWindow);
    // The rebuild reads the store, so it follows the connection. -1 means no particular task,
    // which selects row 0, or nothing in an empty list.
    RebuildTaskList(-1, false);
    UpdateStatusPanes(-1);
    SetFocus(taskList);
  });
}

std::optional<TaskSpec> ProgramTest::Read(LONG oid) {
  IDispatch* item = nullptr;
  if (seeder_->GetItemFromOid(oid, &item) != S_OK || !item) return std::nullopt;
  ITask* task = AsTask(item);
  TaskSpec spec;
  BSTR subject = nullptr;
  BSTR categories = nullptr;
  VARIANT_BOOL complete = VARIANT_FALSE;
  VARIANT_BOOL recurring = VARIANT_FALSE;
  task->get_Subject(&subject);
  task->get_Categories(&categories);
  task->get_Importance(&spec.importance);
  task->get_StartDate(&spec.start);
  task->get_DueDate(&spec.due);
  task->get_Complete(&complete);
  task->get_IsRecurring(&recurring);
  // A null BSTR means an empty string. The texts are copied here because both BSTRs are freed
  // below.
  spec.subject = subject ? subject : u"";
  spec.categories = categories ? categories : u"";
  spec.complete = complete != VARIANT_FALSE;
  spec.recurring = recurring != VARIANT_FALSE;
  SysFreeString(subject);
  SysFreeString(categories);
  task->Release();
  return spec;
}

LONG ProgramTest::RunWriter(const std::string& arguments) {
  std::string command = std::string(STORE_WRITER_PATH) + " " + arguments;
  FILE* out = popen(command.c_str(), "r");
  EXPECT_NE(out, nullptr);
  if (!out) return 0;
  long result = 0;
  // A command that prints no number gives 0; whether it succeeded shows in the exit status checked
  // next.
  if (std::fscanf(out, "%ld", &result) != 1) result = 0;
  EXPECT_EQ(pclose(out), 0) << command;
  return static_cast<LONG>(result);
}

bool ProgramTest::PostAction(UINT action, LONG oid) {
  // Posted, not sent, because the action may wait for the user and would keep Run from returning.
  // The count is read in the same Run, before the UI thread can handle the message, so it surely
  // excludes this action.
  int done = d().Run([&] {
    PostMessageW(mainWindow, action, static_cast<WPARAM>(oid), 0);
    return actionsDone;
  });
  EXPECT_TRUE(d().WaitFor([&] { return EditorShown() || actionsDone > done; }));
  // The wait ends for either reason, so the editor is looked for once more to tell which it was.
  return d().Run([] { return EditorShown(); });
}

// The count is a total since SetUp, not a number of further actions: 1 for the test's first
// action, 2 for its second.
void ProgramTest::WaitActionDone(int count) {
  EXPECT_TRUE(d().WaitFor([&] { return actionsDone >= count; })) << "the action did not return";
}

std::optional<tivvel::automation::WindowInfo> ProgramTest::MessageBoxShown() {
  auto snapshot = d().Windows();
  const auto* box = snapshot.FindClass(u"#32770");
  if (!box || !box->visible) return std::nullopt;
  // Returns a copy, since the pointer leads into the local snapshot. The caption is not checked,
  // so an open editor is returned as well.
  return *box;
}

void ProgramTest::Answer(const std::u16string& button) {
  auto snapshot = d().Windows();
  const auto* box = snapshot.FindClass(u"#32770");
  // A failed assertion leaves only this method; the calling test goes on unless it checks for the
  // failure.
  ASSERT_NE(box, nullptr) << "no message box to answer";
  for (const auto& window : snapshot.windows) {
    // The parent check passes over buttons with the same text in other windows. The text must
    // match exactly.
    if (window.parent == box->hwnd && window.className == u"BUTTON" && window.text == button) {
      // Nothing here waits for the answered action to finish; WaitActionDone is for that.
      d().Tap(window.Center());
      return;
    }
  }
  FAIL() << "the message box has no such button";
}

}  // namespace program_test
