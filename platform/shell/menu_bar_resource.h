// The menu bar resource (RT_RCDATA, 16-bit little-endian words): the menu
// resource id, the button count, then seven words per button: image index
// (0xFFFE, I_IMAGENONE, for none), command, state, style, string id (0 for
// no text), 0, submenu index (0xFFFF for none).
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace tivvel::shell {

inline constexpr WORD kNoSubmenu = 0xFFFF;

struct MenuBarButtonEntry {
  int image = I_IMAGENONE;   // an index into the image strip, or I_IMAGENONE
  WORD command = 0;
  BYTE state = 0;            // TBSTATE_
  BYTE style = 0;            // TBSTYLE_
  WORD stringId = 0;
  WORD submenu = kNoSubmenu;
};

struct MenuBarEntries {
  WORD menuId = 0;
  std::vector<MenuBarButtonEntry> buttons;
};

// The entries of the resource's bytes; nullopt when they are fewer than the
// count says, or a state or style does not fit its byte.
std::optional<MenuBarEntries> ParseMenuBarResource(const void* data, size_t size);

}  // namespace tivvel::shell
