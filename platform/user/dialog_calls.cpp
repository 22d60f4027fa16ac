// The public dialog calls: opening dialogs from templates, their items'
// texts and messages, dialog units.
#include <windows.h>

#include <optional>
#include <string>

#include "resources/dialog_template.h"
#include "user/dialog_window.h"

namespace tivvel::user {
namespace {

// A template that lies in no loaded resource was built in memory by the
// caller; the parser stops at the template's end, this only bounds it.
constexpr size_t kInMemoryTemplateBound = 64 * 1024;

std::optional<resources::DialogTemplate> ParseTemplate(LPCDLGTEMPLATEW dialogTemplate) {
  if (!dialogTemplate) return std::nullopt;
  size_t size = resources::ResourceBytesFrom(dialogTemplate);
  if (size == 0) size = kInMemoryTemplateBound;
  return resources::ParseDialogTemplate(dialogTemplate, size);
}

}  // namespace
}  // namespace tivvel::user

using namespace tivvel;

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM initParam) {
  const auto parsed = user::ParseTemplate(dialogTemplate);
  if (!parsed) return -1;
  return user::RunModalDialog(*parsed, instance, owner, proc, initParam);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam) {
  HRSRC found = FindResourceW(instance, templateName, RT_DIALOG);
  if (!found) return -1;
  HGLOBAL loaded = LoadResource(instance, found);
  const auto* bytes = static_cast<LPCDLGTEMPLATEW>(LockResource(loaded));
  if (!bytes) return -1;
  const auto parsed = resources::ParseDialogTemplate(bytes, SizeofResource(instance, found));
  if (!parsed) return -1;
  return user::RunModalDialog(*parsed, instance, owner, proc, initParam);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner,
                                DLGPROC proc, LPARAM initParam) {
  const auto parsed = user::ParseTemplate(dialogTemplate);
  if (!parsed) return nullptr;
  return user::CreateDialogWindow(*parsed, instance, owner, proc, initParam);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int count) {
  if (!buffer || count <= 0) return 0;
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    buffer[0] = 0;
    return 0;
  }
  // Read the whole text, then cut it to count - 1 units without splitting a
  // surrogate pair, whatever the control's own WM_GETTEXT does at the cut.
  const int length = GetWindowTextLengthW(item);
  std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
  lstrcpynW(buffer, text.c_str(), count);
  return static_cast<UINT>(lstrlenW(buffer));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  const auto units = user::BaseUnitsOf(dialog);
  if (!units || !rect) return FALSE;
  *rect = user::DialogUnitsToPixels(*rect, *units);
  return TRUE;
}

LONG GetDialogBaseUnits(void) {
  const SIZE units = user::DialogBaseUnits();
  return MAKELONG(units.cx, units.cy);
}
