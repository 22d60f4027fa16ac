// Dialog templates (the standard DLGTEMPLATE layout) parsed into plain data.
// The extended layout (DLGTEMPLATEEX) is refused.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

#include "resources/name_or_ordinal.h"

namespace tivvel::resources {

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;   // dialog units
  int id = 0;                            // 0xFFFF comes back as -1
  NameOrOrdinal windowClass;             // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box...
  NameOrOrdinal text;
  std::vector<BYTE> creationData;        // without the leading size word
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;   // dialog units
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;             // empty name and ordinal 0: the dialog class
  std::u16string caption;
  WORD pointSize = 0;                    // with DS_SETFONT
  std::u16string fontName;
  std::vector<DialogItemTemplate> items;
};

// Parses at most size bytes at data (items are DWORD-aligned counting from
// data); nullopt for anything malformed or cut.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, size_t size);

// Bytes from p to the end of the loaded resource that contains p, 0 when p
// lies in no resource (a template built in memory: callers use a fixed bound).
size_t ResourceBytesFrom(const void* p);

}  // namespace tivvel::resources
