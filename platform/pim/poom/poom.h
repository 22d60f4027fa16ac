// The task store's COM objects (IPOutlookApp, IFolder,
// IPOutlookItemCollection, ITask) over Store. Internal to the platform: the
// COM runtime creates the application object through CreateOutlookApp.
//
// A logged-on application owns a Session; folders, collections and tasks
// each hold it too, so they stay usable in any order of release.
// Collections are snapshots: a load's shared immutable rows (held by its
// Snapshot) and plain pointers to them in the collection's order. A task
// holds its TaskSource (one count for the session and its row, the same
// for every task of a collection) and reads its row until a put_ gives it
// an edited copy; Save writes only the fields that were put.
#pragma once
#include <memory>
#include "objbase.h"
#include "pim/task_rows.h"
#include "windows.h"

namespace pim {

struct Session {
  std::shared_ptr<Store> store;
  RowCache rows;
  HWND window = nullptr;   // the logged-on window: owner of the task editor
};

HRESULT CreateOutlookApp(REFIID iid, void** object);

// The objects, made with one reference that the caller owns.
IFolder* NewTasksFolder(std::shared_ptr<Session> session);
// rows point into snapshot (null: all of it, in its oid order); generation:
// the RowCache load that rows are the whole of, 0 for a subset.
IPOutlookItemCollection* NewItemCollection(std::shared_ptr<Session> session, Snapshot snapshot, RowOrder rows,
                                           uint64_t generation);
// What tasks read from and keep alive: the session and the rows they point
// into, a collection's load or one task's row.
struct TaskSource {
  std::shared_ptr<Session> session;
  Snapshot snapshot;
  RowRef row;
};
// row is in source; null: a new, unsaved task.
ITask* NewTask(std::shared_ptr<const TaskSource> source, const TaskRow* row);
// A task of its own row (null: a new, unsaved task).
ITask* NewTask(std::shared_ptr<Session> session, RowRef row);

}  // namespace pim
