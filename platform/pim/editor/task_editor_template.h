// Dialog templates written in memory, for the platform's own dialogs (the
// platform links no resource script). The standard DLGTEMPLATE layout with
// DS_SETFONT "System" 8 pt; items are placed by their dialog's own layout
// code, so they are written at 0,0 with no size.
//
//   DialogTemplateBuilder b(WS_POPUP | WS_CAPTION, u"Task");
//   b.Add(kEditClass, WS_TABSTOP | ES_AUTOHSCROLL, 1001, u"");
//   DialogBoxIndirectParamW(nullptr, b.Template(), owner, proc, param);
//
// Template() points into the builder: valid while it lives and gets no items.
#pragma once
#include <string_view>
#include <vector>
#include "windows.h"

namespace pim {

// The predefined window classes, by their template ordinals.
inline constexpr WORD kButtonClass = 0x80;
inline constexpr WORD kEditClass = 0x81;
inline constexpr WORD kStaticClass = 0x82;
inline constexpr WORD kListBoxClass = 0x83;

inline constexpr WORD kNoId = 0xFFFF;   // items the dialog never addresses (labels)

class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder(DWORD style, std::u16string_view caption);

  // Appends a child item: WS_CHILD | WS_VISIBLE are added to style.
  void Add(WORD windowClass, DWORD style, WORD id, std::u16string_view text);

  const DLGTEMPLATE* Template() const;

 private:
  void Text(std::u16string_view text);
  void AlignToDword();

  std::vector<WORD> words_;   // the template, in 16-bit units from its start
};

}  // namespace pim
