// Timing for the micro-benchmarks: the best of several rounds of repeated
// calls, so a busy machine's noise shows as little as it can.
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>

namespace tivvel::bench {

// Microseconds per call of work: the best of seven rounds of about 40 ms.
inline double Measure(const std::function<void()>& work) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    int calls = 0;
    const auto start = Clock::now();
    auto now = start;
    do {
      work();
      ++calls;
      now = Clock::now();
    } while (now - start < std::chrono::milliseconds(40));
    best = std::min(best, std::chrono::duration<double, std::micro>(now - start).count() / calls);
  }
  return best;
}

}  // namespace tivvel::bench
