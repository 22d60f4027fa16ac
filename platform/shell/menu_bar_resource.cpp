/*
 * Reads the resource front to back in one pass and gives back either the complete list or nothing,
 * never a partly read bar.
 */
#include "shell/menu_bar_resource.h"

#include "kernel/byte_reader.h"

namespace tivvel::shell {

std::optional<MenuBarEntries> ParseMenuBarResource(const void* data, size_t size) {
  if (!data) return std::nullopt;
  kernel::ByteReader in(data, size);
  MenuBarEntries entries;
  entries.menuId = in.Word();
  WORD count = in.Word();
  // Seven words take 14 bytes: with a count of 2, 27 bytes left give 1 and are refused; extra
  // bytes pass.
  if (in.Failed() || in.Remaining() / 14 < count) return std::nullopt;
  for (WORD i = 0; i < count; ++i) {
    MenuBarButtonEntry b;
    b.image = in.Short();
    b.command = in.Word();
    WORD state = in.Word();
    WORD style = in.Word();
    b.stringId = in.Word();
    in.Word();
    b.submenu = in.Word();
    if (state > 0xFF || style > 0xFF) return std::nullopt;
    b.state = static_cast<BYTE>(state);
    b.style = static_cast<BYTE>(style);
    entries.buttons.push_back(b);
  }
  if (in.Failed()) return std::nullopt;
  return entries;
}

}  // namespace tivvel::shell
