// The device's task editor: a full-screen dialog over one task's fields.
// Called by ITask::Display on the UI thread; fields hold the task when called
// and the user's edits when it returns true (the user saved). On false the
// fields are unchanged.
#pragma once
#include "pim/task_fields.h"
#include "windows.h"

bool EditTask(HWND owner, pim::TaskFields& fields);
