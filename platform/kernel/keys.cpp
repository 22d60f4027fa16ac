/*
 * Turns key names and plain text into raw input events without consulting a keyboard layout. A key
 * spec loses its modifier prefixes first, then is tried as a named key, a function key and last a
 * single ASCII character, while text goes unit by unit straight to the character mapping. Both
 * paths build their key-down and key-up pairs in Press. The only shared data is a constant table,
 * so calls need no particular order.
 */
#include "kernel/keys.h"

#include <cctype>
#include <string>

namespace tivvel::kernel {
namespace {

struct NamedKey {
  const char* name;  // lower case, as KeyPressEvents takes it with case ignored
  UINT vk;
  char16_t text;     // what the key types, 0 for none
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", VK_RETURN, u'\r'},   {"space", VK_SPACE, u' '},    {"tab", VK_TAB, u'\t'},
    {"backspace", VK_BACK, u'\b'}, {"delete", VK_DELETE, 0},     {"insert", VK_INSERT, 0},
    {"escape", VK_ESCAPE, 0x1B},   {"left", VK_LEFT, 0},         {"right", VK_RIGHT, 0},
    {"up", VK_UP, 0},              {"down", VK_DOWN, 0},         {"home", VK_HOME, 0},
    {"end", VK_END, 0},            {"pageup", VK_PRIOR, 0},      {"pagedown", VK_NEXT, 0},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The key that types an ASCII character on the keyboard, with shift when needed.
bool KeyForCharacter(char16_t c, UINT& vk, bool& shift) {
  shift = false;
  // Letter keys have the code of their capital, so 'c' and 'C' both give 0x43 and differ only in
  // shift.
  if (c >= u'a' && c <= u'z') return vk = c - u'a' + 'A', true;
  if (c >= u'A' && c <= u'Z') return vk = c, shift = true, true;
  if (c >= u'0' && c <= u'9') return vk = c, true;
  switch (c) {
    case u' ': return vk = VK_SPACE, true;
    case u'+': return vk = VK_OEM_PLUS, shift = true, true;
    case u'=': return vk = VK_OEM_PLUS, true;
    case u'-': return vk = VK_OEM_MINUS, true;
    case u',': return vk = VK_OEM_COMMA, true;
    case u'.': return vk = VK_OEM_PERIOD, true;
    case u'\r':
    case u'\n': return vk = VK_RETURN, true;
    case u'\t': return vk = VK_TAB, true;
    default: return false;
  }
}

std::vector<InputEvent> Press(UINT vk, UINT modifiers, std::u16string chars) {
  InputEvent down;
  down.kind = InputEvent::Kind::KeyDown;
  down.vk = vk;
  down.modifiers = modifiers;
  down.chars = std::move(chars);
  // Copied so that the release reports the same key and modifiers; the text goes with the key-down
  // alone, or it would count twice.
  InputEvent up = down;
  up.kind = InputEvent::Kind::KeyUp;
  up.chars.clear();
  return {down, up};
}

}  // namespace

std::u16string KeyText(UINT vk, UINT modifiers) {
  if (modifiers & kControl) {
    // Ctrl+C: 'C' - 'A' + 1 = 3.
    if (vk >= 'A' && vk <= 'Z') return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    return {};
  }
  // Without the test of k.text, a key such as Delete would yield a string holding one zero unit
  // instead of an empty one.
  for (const NamedKey& k : kNamedKeys)
    if (k.vk == vk && k.text) return std::u16string(1, k.text);
  return {};
}

std::optional<std::vector<InputEvent>> KeyPressEvents(std::string_view spec) {
  UINT modifiers = 0;
  std::string rest(spec);
  for (;;) {
    std::string lower = Lower(rest);
    // Prefixes may come in either order. The size test keeps a bare "ctrl+" from being consumed;
    // "ctrl++" still leaves "+" as the key.
    if (lower.rfind("ctrl+", 0) == 0 && rest.size() > 5) {
      modifiers |= kControl;
      rest = rest.substr(5);
    } else if (lower.rfind("shift+", 0) == 0 && rest.size() > 6) {
      modifiers |= kShift;
      rest = rest.substr(6);
    } else {
      break;
    }
  }
  if (rest.empty()) return std::nullopt;
  std::string lower = Lower(rest);
  for (const NamedKey& k : kNamedKeys)
    if (lower == k.name) return Press(k.vk, modifiers, KeyText(k.vk, modifiers));
  // F5 gives VK_F1 + 4. A lone "f" is too short for this branch and goes on as a letter.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int n = std::atoi(lower.c_str() + 1);
    if (n >= 1 && n <= 12) return Press(VK_F1 + n - 1, modifiers, u"");
  }
  if (rest.size() != 1 || static_cast<unsigned char>(rest[0]) >= 0x80) return std::nullopt;
  char16_t c = static_cast<char16_t>(rest[0]);
  UINT vk = 0;
  bool shift = false;
  if (!KeyForCharacter(c, vk, shift)) return std::nullopt;
  if (shift) modifiers |= kShift;
  std::u16string chars(1, c);
  // With ctrl the character itself is not typed: "ctrl+A" ends up with both modifiers and the text
  // 1, "ctrl+5" with no text.
  if (modifiers & kControl) {
    chars = KeyText(vk, modifiers);
  } else if ((modifiers & kShift) && c >= u'a' && c <= u'z') {
    chars = std::u16string(1, static_cast<char16_t>(c - u'a' + u'A'));
  }
  return Press(vk, modifiers, chars);
}

std::vector<InputEvent> TypingEvents(std::u16string_view text) {
  std::vector<InputEvent> events;
  for (char16_t c : text) {
    UINT vk = 0;
    bool shift = false;
    if (KeyForCharacter(c, vk, shift)) {
      // A line feed is typed as Enter, whose text is a carriage return.
      std::u16string chars(1, c == u'\n' ? u'\r' : c);
      for (InputEvent& e : Press(vk, shift ? UINT{kShift} : 0u, chars)) events.push_back(e);
    } else {
      // A character stored as a surrogate pair becomes two Char events, one for each half.
      InputEvent e;
      e.kind = InputEvent::Kind::Char;
      e.chars = std::u16string(1, c);
      events.push_back(e);
    }
  }
  return events;
}

}  // namespace tivvel::kernel
