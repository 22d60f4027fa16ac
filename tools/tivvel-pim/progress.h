// A progress line for long work, on standard error when it is a terminal
// and nowhere otherwise, so that scripts and logs never see it.
#pragma once
#include <chrono>
#include <string>

namespace tool {

class ProgressLine {
 public:
  explicit ProgressLine(std::string what);  // "importing", "backing up"
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // done of total (in units, "tasks" or "pages"); redrawn at most every
  // tenth of a second (TIVVEL_PROGRESS_MS), and only once the work has taken
  // that long.
  void Show(long done, long total, const char* units);
  // Removes the line: call before writing the result, which would share it.
  void Clear();

 private:
  std::string what_;
  bool terminal_;
  bool drawn_ = false;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point started_, last_;
};

}  // namespace tool
