// Tivvel itself on the in-process device, over a real store in a temporary
// folder, with the clock fixed at 2026-12-22 09:00.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "pim/store.h"
#include "temp_folder.h"

namespace tivvel::test {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  LONG AddTask(const std::u16string& subject, LONG importance = olImportanceNormal,
               const std::u16string& categories = u"", bool complete = false, DATE start = NO_DATE,
               DATE due = NO_DATE);
  pim::TaskRecord StoredTask(LONG oid);
  int StoredTaskCount();

  // Runs WinMain on the UI thread and waits for the main window; on a
  // screen of that size ("WxH", as TIVVEL_SCREEN takes it) when given.
  void StartTivvel(const char* screen = nullptr);
  // Only runs WinMain, without waiting for anything.
  void BeginTivvel(const char* screen = nullptr);
  automation::Snapshot Screen() { return d.Windows(); }
  const automation::WindowInfo& TaskList(const automation::Snapshot& s);
  const automation::WindowInfo& StatusBar(const automation::Snapshot& s);
  std::vector<std::u16string> Rows();
  std::vector<std::u16string> Panes();
  int SelectedRow();
  // The open dialog or message box with that caption, or null.
  const automation::WindowInfo* Dialog(const automation::Snapshot& s, std::u16string_view caption);
  // Taps the button with that text in the open dialog or message box.
  void TapButton(std::u16string_view caption, std::u16string_view button);
  // Taps the middle of row k of the task list.
  void TapRow(int row);
  POINT RowCenter(int row);

  TempFolder temp;   // first in, last out: the device may hold files in it until it stops
  automation::Driver d;
  const std::string& folder = temp.Path();
  std::shared_ptr<pim::Store> store;
};

// 2026-12-22 as a date, and days around it.
DATE Day(int offsetFromToday);

}  // namespace tivvel::test
