/*
 * Reads a delay from an environment variable, falling back to the caller's default when it is
 * unset, empty or unusable.
 */
#include "kernel/settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tivvel::kernel {

std::chrono::milliseconds MillisecondsSetting(const char* name, std::chrono::milliseconds fallback) {
  constexpr long kLongest = 600000;
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  long value = 0;
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, value);
  // Parsing stops at the first non-digit, so "250ms" fails on stop != end. Nothing is clamped:
  // 600001 gives the fallback.
  if (error != std::errc{} || stop != end || value < 1 || value > kLongest) {
    std::fprintf(stderr, "%s=%s is not a number of milliseconds from 1 to %ld; using %lld\n", name, text, kLongest,
                 static_cast<long long>(fallback.count()));
    return fallback;
  }
  return std::chrono::milliseconds(value);
}

}  // namespace tivvel::kernel
