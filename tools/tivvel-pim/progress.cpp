#include "progress.h"
#include <unistd.h>
#include <cstdio>

namespace tool {

namespace {
constexpr auto kInterval = std::chrono::milliseconds(100);
}

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)), terminal_(isatty(STDERR_FILENO) == 1), started_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() {
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void ProgressLine::Show(long done, long total, const char* units) {
  if (!terminal_) return;
  auto now = std::chrono::steady_clock::now();
  if (now - started_ < kInterval || (drawn_ && now - last_ < kInterval && done < total)) return;
  last_ = now;
  drawn_ = true;
  long percent = total > 0 ? done * 100 / total : 100;
  std::fprintf(stderr, "\r\033[K%s: %ld of %ld %s (%ld%%)", what_.c_str(), done, total, units, percent);
  std::fflush(stderr);
}

}  // namespace tool
