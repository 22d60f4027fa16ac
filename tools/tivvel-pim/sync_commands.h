// tivvel-pim's sync commands: the accounts (sync add, remove, list).
#pragma once
#include "command.h"

namespace tool {

int SyncAdd(Command& c);
int SyncRemove(Command& c);
int SyncList(Command& c);

}  // namespace tool
