// The program's one connection to the device's task store and the store's
// change messages.
//
// ConnectTaskStore runs once, in the main window's creation, before the first
// rebuild; DisconnectTaskStore runs first thing in its destruction. Between
// the two, taskStore is the logged-on application object (one reference,
// held here) through which every store operation goes.
#pragma once
#include <pimstore.h>
#include <windows.h>

#include "core/program.h"

// Logs window on, so that it receives the store's change messages. Returns
// only when connected: on failure it shows a "Warning" box and ends the
// process with exit code 0.
void ConnectTaskStore(HWND window);

// Logs off and releases taskStore.
void DisconnectTaskStore();

// True only when oid names the database "Tasks Database".
bool IsTasksDatabase(LONG oid);

// For DB_CEOID_CREATED, DB_CEOID_RECORD_DELETED and DB_CEOID_CHANGED of the
// logged-on window (wParam the record, lParam its database): rebuilds the
// list when the record is a task. The window procedure answers 0 for them.
void HandleStoreNotification(UINT message, WPARAM wParam, LPARAM lParam);

// For the result of a store call that changes tasks (SaveTask,
// DeleteStoredTask and DisplayTask below): on failure tells the user, in a
// "Warning" box over the window in front (the dialog the change came from,
// or the main window), that the change was not saved and the store's
// reason, and answers true. The caller keeps what the user typed.
bool ReportStoreFailure(HRESULT result);

// Save and Delete of a task, with the wait cursor up while the store works
// and a failure told (ReportStoreFailure). True when the store took it.
bool SaveTask(ITask* task);
bool DeleteStoredTask(ITask* task);

// The device's editor on the task. When the store refuses what was edited,
// the refusal is told and the editor opens again on the edits, to save them
// again or to close it without saving.
void DisplayTask(ITask* task);

// The task with this oid (released by the caller), or null when none.
ITask* GetTaskByOid(LONG oid);

// The Tasks folder and its items, both released by the caller; false (and
// nothing to release) when either cannot be had.
bool GetTaskItems(IFolder** folder, IPOutlookItemCollection** items);
