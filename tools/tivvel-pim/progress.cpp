/*
 * Draws one line on standard error and redraws it in place: the constructor settles whether there
 * is a terminal and how long the interval is, Show holds back redraws that come too soon, and
 * Clear wipes what was drawn.
 */
#include "progress.h"
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace tool {

namespace {

// TIVVEL_PROGRESS_MS, else a tenth of a second: work done sooner shows no line.
std::chrono::milliseconds Interval() {
  const char* setting = std::getenv("TIVVEL_PROGRESS_MS");
  char* end = nullptr;
  long ms = setting && *setting ? std::strtol(setting, &end, 10) : -1;
  return std::chrono::milliseconds(ms >= 0 && end && !*end ? ms : 100);
}

}  // namespace

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)),
      terminal_(isatty(STDERR_FILENO) == 1),
      interval_(Interval()),
      started_(std::chrono::steady_clock::now()) {}

void ProgressLine::Clear() {
  if (drawn_) std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

void ProgressLine::Show(long done, long total, const char* units) {
  if (!terminal_) return;
  auto now = std::chrono::steady_clock::now();
  // A count that reaches total skips the wait between redraws, but not the first wait since the
  // start.
  if (now - started_ < interval_ || (drawn_ && now - last_ < interval_ && done < total)) return;
  last_ = now;
  drawn_ = true;
  long percent = total > 0 ? done * 100 / total : 100;
  std::fprintf(stderr, "\r\033[K%s: %ld of %ld %s (%ld%%)", what_.c_str(), done, total, units, percent);
  std::fflush(stderr);
}

}  // namespace tool
