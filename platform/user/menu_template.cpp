// LoadMenuW: the standard menu template (a header of version 0 and the
// offset of the items, then items: WORD flags, a WORD id unless MF_POPUP,
// and the zero-terminated text; a popup's items follow it, and MF_END closes
// each level) built into menu objects.
#include <windows.h>

#include "kernel/byte_reader.h"
#include "resources/resource_module.h"
#include "user/menu_object.h"

using namespace tivvel::resources;
using tivvel::kernel::ByteReader;

namespace {

constexpr int kMaxDepth = 16;  // deeper nesting is taken as damage, not as a menu
constexpr UINT kItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR;

bool ReadLevel(ByteReader& reader, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    WORD flags = reader.Word();
    UINT itemFlags = flags & kItemFlags;
    if (flags & MF_POPUP) {
      std::u16string text = reader.String();
      if (reader.Failed()) return false;
      HMENU submenu = CreatePopupMenu();
      if (!AppendMenuW(menu, MF_POPUP | itemFlags, reinterpret_cast<UINT_PTR>(submenu), text.c_str())) {
        DestroyMenu(submenu);
        return false;
      }
      if (!ReadLevel(reader, submenu, depth + 1)) return false;
    } else {
      WORD id = reader.Word();
      std::u16string text = reader.String();
      if (reader.Failed()) return false;
      // MENUITEM SEPARATOR is compiled as flags 0, id 0 and no text.
      if (id == 0 && text.empty() && itemFlags == 0) itemFlags = MF_SEPARATOR;
      AppendMenuW(menu, itemFlags, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}

}  // namespace

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  const ResourceIndex* index = ModuleIndex(instance);
  const ResourceEntry* resource = index ? index->Find(RT_MENU, name) : nullptr;
  if (!resource) {
    SetLastError(index ? ERROR_NOT_FOUND : ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ByteReader reader(resource->data, resource->size);
  WORD version = reader.Word();
  WORD itemsOffset = reader.Word();
  if (reader.Failed() || version != 0 || !reader.Skip(itemsOffset)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HMENU menu = CreatePopupMenu();
  if (!ReadLevel(reader, menu, 0)) {
    DestroyMenu(menu);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return menu;
}
