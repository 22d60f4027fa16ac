// Several real device processes over one private device: a runtime folder and
// a task store in a temporary folder, the headless display, the clock fixed.
// The programs run as a user starts them; tivvel-spy looks at them.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "ipc/json.h"
#include "temp_folder.h"

namespace tivvel::test {

using ipc::json::Value;

struct Result {
  int code = -1;
  std::string out, err;
};

class DeviceProcesses : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;   // kills what is still running

  std::string Runtime() const { return folder_.Path() + "/runtime"; }
  // Starts a program; its output goes to files named after it.
  pid_t Spawn(const std::string& program, const std::vector<std::string>& args = {});
  // Runs a program to its end.
  Result Run(const std::string& program, const std::vector<std::string>& args = {});
  int WaitForExit(pid_t pid);
  // Without waiting: whether the program has ended, and if so its exit code
  // (-1 when it did not exit by itself).
  bool HasEnded(pid_t pid, int* code);
  // Everything the programs started so far wrote to stderr.
  std::string ErrorOutput();

  Result Spy(const std::vector<std::string>& args) { return Run(TIVVEL_SPY, args); }
  void AddTask(const std::string& subject, const std::string& categories = "");
  // Starts Tivvel and waits until it answers.
  pid_t StartTivvel();
  // The state of one process's screen, as tivvel-spy dumps it.
  Value Windows(pid_t pid);

  TempFolder folder_;

 private:
  std::vector<pid_t> running_;
  int spawned_ = 0;
};

// In a dump: the first visible window of that class (and title, if given).
const Value* FindWindowIn(const Value& state, std::u16string_view cls, std::u16string_view text = {});
std::vector<std::u16string> Panes(const Value& state);
std::vector<std::u16string> Rows(const Value& state);   // of Tivvel's task list
int64_t HandleOf(const Value* window);

}  // namespace tivvel::test
