// Keys and text as a keyboard makes them: the device's named keys and what
// they type, the raw input events of one key press, by name, and of typing a
// text. The one table of key names and texts; a display back-end maps its own
// key codes to virtual keys and asks here what a key types.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "kernel/input_event.h"

namespace tivvel::kernel {

// "a", "+", "Enter", "ctrl+c", "shift+Tab", "F1"...: key-down and key-up
// events (the key-down carries the characters the key types). nullopt for an
// unknown name.
std::optional<std::vector<InputEvent>> KeyPressEvents(std::string_view spec);
// What a key press types whatever the keyboard's layout: with ctrl, a letter
// types its control character (ctrl+A is 1) and any other key nothing;
// without, a named key its text (Enter "\r", Tab "\t", Backspace "\b",
// Escape "\x1b", Space " "). Empty for the rest: what a character key types
// is the character.
std::u16string KeyText(UINT vk, UINT modifiers);
// Typing text: a key press for each character on the keyboard (so " " is the
// space bar), a character event for the others.
std::vector<InputEvent> TypingEvents(std::u16string_view text);

}  // namespace tivvel::kernel
