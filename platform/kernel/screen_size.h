// The screen sizes the device accepts, written WxH ("240x320"): the one rule
// for TIVVEL_SCREEN at start-up and for the endpoint's "screen" command.
// Below 120 pixels a side the taskbar, menu bar and status bar leave no room
// for the program; above 4096 the framebuffer alone would take 64 MB.
#pragma once
#include <windows.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace tivvel::kernel {

inline constexpr int kMinScreenSide = 120;
inline constexpr int kMaxScreenSide = 4096;
// For messages and help texts: "each side from 120 to 4096".
inline std::string ScreenSizeRange() {
  return "each side from " + std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide);
}

// The size text names, or nullopt when it is not two decimal numbers joined
// by 'x', each within the range.
inline std::optional<SIZE> ParseScreenSize(std::string_view text) {
  auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' || ec != std::errc() ||
        end != digits.data() + digits.size() || value < kMinScreenSide || value > kMaxScreenSide)
      return std::nullopt;
    return value;
  };
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = side(text.substr(0, x));
  auto h = side(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return SIZE{*w, *h};
}

}  // namespace tivvel::kernel
