// tivvel-pim's sync commands: the accounts (sync add, remove, list), where
// they stand (sync status) and a pass of the accounts (sync [NAME...]).
#pragma once
#include "command.h"

namespace tool {

int SyncAdd(Command& c);
int SyncRemove(Command& c);
int SyncList(Command& c);
int SyncStatus(Command& c);
int SyncRun(Command& c);

}  // namespace tool
