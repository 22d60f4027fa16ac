// ShellExecuteEx: the device opens web addresses, and nothing else, in the
// desktop's browser.
#include <shellapi.h>

#include "shell/desktop_opener.h"
#include "shell/web_address.h"
#include "user/text.h"

BOOL ShellExecuteEx(LPSHELLEXECUTEINFO info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  // Each refusal after the null check reports twice, in hInstApp and as the last error.
  auto refuse = [info](int code, DWORD error) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
    SetLastError(error);
    return FALSE;
  };
  // A null or empty verb counts as "open"; case does not matter.
  if (info->lpVerb && info->lpVerb[0] && !tivvel::user::EqualsNoCase(info->lpVerb, u"open"))
    return refuse(SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER);
  // A null lpFile ends in the same refusal as an address that is turned down.
  auto address = info->lpFile ? tivvel::shell::WebAddressToOpen(info->lpFile) : std::nullopt;
  if (!address) return refuse(SE_ERR_NOASSOC, ERROR_INVALID_PARAMETER);
  if (!tivvel::shell::OpenOnDesktop(*address)) return refuse(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  // Callers take an hInstApp above 32 as success.
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
  return TRUE;
}
