// The program's core on the real device: a UI thread with a window that is
// logged on to a real store in a temporary folder, the task list box (id 4)
// and the status bar (id 105) that the core writes through. The clock is
// fixed at 22 December 2026, 10:00.
//
// Seed tasks before Open() (through the test's own connection, so their
// commits are not reported to the window). Store writes made while the window
// is logged on, by the program itself or by another process (RunWriter), come
// back as change messages that rebuild the list; read the list's state in the
// same Run as the action whose own rebuild it shows.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "automation/driver.h"
#include "objbase.h"
#include "pimstore.h"
#include "temp_folder.h"

namespace program_test {

const DATE Today = 46378.0;   // 22 December 2026

// Posted to the test's main window to start an action that waits for the
// user (a confirmation, the editor): wParam carries the oid.
const UINT RunDeleteTask = WM_APP + 1;
const UINT RunDeleteListedTasks = WM_APP + 2;
const UINT RunOpenTask = WM_APP + 3;
const UINT RunNewTask = WM_APP + 4;

struct TaskSpec {
  std::u16string subject;
  LONG importance = olImportanceNormal;
  std::u16string categories;
  DATE start = NoDate;
  DATE due = NoDate;
  bool complete = false;
  bool recurring = false;
};

struct Row {
  std::u16string text;
  LONG oid;
  bool operator==(const Row&) const = default;
};

// The task list as its list box reports it. UI thread.
struct ListState {
  std::vector<Row> rows;
  int selected;
};
ListState ReadList();
std::vector<std::u16string> ReadPanes();   // the four status pane texts. UI thread.

// The list as it stood right after the last posted action returned, before
// any change message that followed it; and how many posted actions have run.
extern ListState afterAction;
extern int actionsDone;

// A row the rebuild would never make; gone once the list is rebuilt. UI thread.
void AddSentinelRow();
bool SentinelRowPresent();

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  LONG Seed(const TaskSpec& spec);
  // Seeds n tasks named prefix0000, prefix0001, ...
  void SeedMany(int n, const std::u16string& prefix, LONG importance = olImportanceNormal);
  // Creates the window, logs on and makes the first rebuild and captions.
  void Open();
  // The task as the store now holds it; nothing when there is none.
  std::optional<TaskSpec> Read(LONG oid);
  // Runs the store writer, another process: "add SUBJECT IMPORTANCE" prints
  // the new oid (the result), "complete OID", "delete OID".
  LONG RunWriter(const std::string& arguments);

  // Posts one of the Run... actions and waits until it shows the device's
  // task editor (true) or has returned (false).
  bool PostAction(UINT action, LONG oid = 0);
  void WaitActionDone(int count);

  // The message box in front, if any.
  std::optional<tivvel::automation::WindowInfo> MessageBoxShown();
  // Taps the button with this text in the message box in front.
  void Answer(const std::u16string& button);

  TempFolder temp_;
  const std::string& folder_ = temp_.Path();
  IPOutlookApp* seeder_ = nullptr;
  std::optional<tivvel::automation::Driver> driver_;
  tivvel::automation::Driver& d() { return *driver_; }
};

}  // namespace program_test
