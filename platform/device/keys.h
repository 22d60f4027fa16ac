// Keys and text as a keyboard makes them: the raw input events of one key
// press, by name, and of typing a text.
#pragma once
#include <optional>
#include <string_view>
#include <vector>
#include "device/input.h"

namespace tivvel::device {

// "a", "+", "Enter", "ctrl+c", "shift+Tab", "F1"...: key-down and key-up
// events (the key-down carries the characters the key types). nullopt for an
// unknown name.
std::optional<std::vector<InputEvent>> KeyPressEvents(std::string_view spec);
// Typing text: a key press for each character on the keyboard (so " " is the
// space bar), a character event for the others.
std::vector<InputEvent> TypingEvents(std::u16string_view text);

}  // namespace tivvel::device
