// The device's task editor: a full-screen modal dialog over one task's
// fields, with the shell's ok button (and Enter in a one-line field) to save
// and Escape to cancel. Called by ITask::Display on the UI thread.
//
// owner is the logged-on window (or null); store gives the category names
// that the chooser offers. fields hold the task when called and the user's
// edits when it returns true (the user saved); on false (cancelled, or the
// dialog could not be made) they are unchanged. A date the editor cannot
// read is shown in a message box and the editor stays open.
#pragma once
#include "pim/store.h"
#include "pim/task_fields.h"
#include "windows.h"

bool EditTask(HWND owner, pim::Store& store, pim::TaskFields& fields);
