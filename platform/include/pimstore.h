// The device's personal-information store (tasks), reached through COM.
//
// Call order: CoInitializeEx, CoCreateInstance(CLSID_Application,
// IID_IPOutlookApp), Logon(window), then folders, collections and items;
// Logoff and Release at the end. Every interface obtained is released by its
// caller; every BSTR returned belongs to the caller (SysFreeString); text
// handed in is copied. Every method returns S_OK on success and a failure
// HRESULT otherwise, leaving out-parameters null or zero.
#pragma once
#include "objbase.h"

extern const CLSID CLSID_Application;   // {05058F23-20BE-11D2-8F18-0000F87A4335}
extern const IID IID_IPOutlookApp;      // {05058F22-20BE-11D2-8F18-0000F87A4335}
extern const IID IID_IFolder;
extern const IID IID_IPOutlookItemCollection;
extern const IID IID_ITask;

enum OlDefaultFolders {
  olFolderCalendar = 9,
  olFolderContacts = 10,
  olFolderTasks = 13,
};
enum OlImportance {
  olImportanceLow = 0,
  olImportanceNormal = 1,
  olImportanceHigh = 2,
};
enum OlRecurrenceType {
  olRecursNone = -1,   // ours: a task that occurs once
  olRecursDaily = 0,
  olRecursWeekly = 1,
  olRecursMonthly = 2,
  olRecursYearly = 5,
};

// A task without a start or due date carries this date (1 January 4501).
#define NO_DATE 949998.0

struct IFolder;
struct IPOutlookItemCollection;
struct ITask;

struct IPOutlookApp : IDispatch {
  // Opens the device's store; from now on its changes reach window as
  // DB_CEOID_* messages. Fails when the store file cannot be used.
  virtual HRESULT STDMETHODCALLTYPE Logon(HWND window) = 0;
  virtual HRESULT STDMETHODCALLTYPE Logoff() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefaultFolder(int folder, IFolder** result) = 0;
  // The item is an ITask; fails (and gives null) for an oid that names none.
  virtual HRESULT STDMETHODCALLTYPE GetItemFromOid(LONG oid, IDispatch** item) = 0;
};

struct IFolder : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Items(IPOutlookItemCollection** items) = 0;
};

// A snapshot of items, loaded when made; Item does no I/O.
struct IPOutlookItemCollection : IDispatch {
  // A new, unsaved item (an ITask); Save stores it.
  virtual HRESULT STDMETHODCALLTYPE Add(IDispatch** item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(int* count) = 0;
  // index counts from 1 to get_Count.
  virtual HRESULT STDMETHODCALLTYPE Item(int index, IDispatch** item) = 0;
  // "[Property] op value", combined with AND, OR and parentheses; values are
  // numbers or quoted strings. The result keeps this collection's order.
  virtual HRESULT STDMETHODCALLTYPE Restrict(LPCWSTR query, IPOutlookItemCollection** result) = 0;
  // Sorts in place by "[Subject]", "[Importance]", "[StartDate]", "[DueDate]"...
  virtual HRESULT STDMETHODCALLTYPE Sort(LPCWSTR property, VARIANT_BOOL descending) = 0;
};

struct ITask : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Subject(BSTR* subject) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Subject(LPCWSTR subject) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Categories(BSTR* categories) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Categories(LPCWSTR categories) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Note(BSTR* note) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Note(LPCWSTR note) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StartDate(DATE* date) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StartDate(DATE date) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DueDate(DATE* date) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DueDate(DATE date) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DateCompleted(DATE* date) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Importance(LONG* importance) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Importance(LONG importance) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Complete(VARIANT_BOOL* complete) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Complete(VARIANT_BOOL complete) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsRecurring(VARIANT_BOOL* recurring) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RecurrenceType(LONG* type) = 0;   // OlRecurrenceType
  virtual HRESULT STDMETHODCALLTYPE put_RecurrenceType(LONG type) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Oid(LONG* oid) = 0;   // 0 until saved
  virtual HRESULT STDMETHODCALLTYPE Save() = 0;
  virtual HRESULT STDMETHODCALLTYPE Delete() = 0;
  // Shows the device's task editor and returns when the user closes it; the
  // edits are then stored and this task reports them.
  virtual HRESULT STDMETHODCALLTYPE Display() = 0;
};
