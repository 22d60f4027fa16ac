// The .res loaders over any bytes: the bytes become a resource module, and
// every loader is run over the resources it might hold; the bytes are also
// parsed directly as a dialog template.
#include <windows.h>
#include <cstddef>
#include <span>
#include "gdi/resource_images.h"
#include "resources/dialog_template.h"
#include "resources/resource_module.h"

using namespace tivvel::resources;

namespace {

void LoadEverything(HINSTANCE module, LPCWSTR name) {
  if (HMENU menu = LoadMenuW(module, name)) DestroyMenu(menu);
  if (HACCEL table = LoadAcceleratorsW(module, name)) DestroyAcceleratorTable(table);
  if (HBITMAP bitmap = LoadBitmapW(module, name)) DeleteObject(bitmap);
  if (HICON icon = LoadIconW(module, name)) DestroyIcon(icon);
  if (HICON icon = tivvel::gdi::LoadIconOfSize(module, name, 16)) DestroyIcon(icon);
  if (HRSRC found = FindResourceW(module, name, RT_DIALOG)) {
    const void* bytes = LockResource(LoadResource(module, found));
    ParseDialogTemplate(bytes, SizeofResource(module, found));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  ParseDialogTemplate(data, size);
  HINSTANCE module = AddResourceModule(bytes);
  // The ids the seed files use, and small ones a mutation reaches.
  static const WORD ids[] = {1, 2, 3, 4, 101, 102, 103, 108, 112, 130, 131, 134, 135, 136, 140, 141, 142, 150, 300};
  for (WORD id : ids) LoadEverything(module, MAKEINTRESOURCE(id));
  LoadEverything(module, u"STRIP");
  WCHAR text[80];
  for (UINT id = 0; id < 48; ++id) LoadStringW(module, id, text, 80);
  for (UINT id = 96; id < 112; ++id) LoadStringW(module, id, text, 80);
  LoadStringW(module, 1, text, 1);
  return 0;
}
