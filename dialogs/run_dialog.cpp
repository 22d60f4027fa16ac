#include "dialogs/dialogs.h"

#include "shell/application.h"

void RunDialog(int templateId, HWND owner, DLGPROC proc, LPARAM initParam) {
  HRSRC found = FindResourceW(appInstance, MAKEINTRESOURCE(templateId), RT_DIALOG);
  HGLOBAL loaded = LoadResource(appInstance, found);
  DialogBoxIndirectParamW(appInstance, (LPCDLGTEMPLATEW)loaded, owner, proc, initParam);
}
