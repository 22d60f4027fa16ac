// Every change the program makes to tasks. Each action fetches what it needs
// afresh (the task by its oid, or the Tasks folder for a new one), changes it
// through the store, releases what it obtained and, except SetTaskCategories,
// rebuilds the list with the selection that suits it. An oid that names no
// task (no row selected, or deleted elsewhere) makes an action do nothing.
// The confirmations are Yes/No boxes owned by mainWindow; only Yes proceeds.
// A change the store refuses is told to the user (ReportStoreFailure) and
// rebuilds nothing; the actions that take typed text then answer false, so
// that their dialog stays open with the text.
#pragma once
#include <windows.h>

// True for an empty or null text and for exactly "No subject" or
// "Nessun oggetto" (the editor's names for a task left without subject).
bool IsBlankSubject(LPCWSTR text);

// Opens the task in the device's editor; selects it afterwards.
void OpenTask(LONG oid);

// Saves a new task (in the filter's category, if it names one) and opens it
// in the editor; a task left there with a blank subject is deleted again.
void NewTask();

// Adds a task with this subject unless it is blank. False when the store
// refused it.
bool QuickAddTask(LPCWSTR subject);

void ToggleTaskComplete(LONG oid);

// delta +1 raises, -1 lowers; the importance stays within low and high.
void ChangeTaskPriority(LONG oid, LONG delta);

// Asks first, with the task's subject as caption.
void DeleteTask(LONG oid);

// Asks first, then deletes the tasks listed at that moment; a refused
// delete ends the run.
void DeleteListedTasks();

// Replaces the task's whole category text (empty: no category). No rebuild:
// the caller rebuilds. False when the store refused it.
bool SetTaskCategories(LONG oid, LPCWSTR categories);

// Any text, the empty one included, becomes the subject. False when the
// store refused it.
bool RenameTask(LONG oid, LPCWSTR subject);
