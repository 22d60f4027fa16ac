#include "pim/task_rows.h"
#include "pim/collation.h"

namespace pim {

namespace {

bool SameTask(const TaskRecord& r, const Store::TaskView& v) {
  const TaskFields& f = r.fields;
  return f.importance == v.importance && f.complete == v.complete && f.start == v.start && f.due == v.due &&
         r.completed == v.completed && f.recurrence == v.recurrence && f.subject == v.subject &&
         f.categories == v.categories && f.note == v.note;
}

}  // namespace

RowRef MakeRow(TaskRecord record) {
  auto row = std::make_shared<TaskRow>();
  row->subjectKey = SortKey(record.fields.subject);
  row->record = std::move(record);
  return row;
}

HRESULT RowCache::Load(Store& store, std::vector<RowRef>* rows) {
  std::lock_guard guard(lock_);
  std::unordered_map<LONG, RowRef> loaded;
  loaded.reserve(rows_.size() + 16);
  rows->clear();
  rows->reserve(rows_.size() + 16);
  HRESULT hr = store.ForEachTask([&](const Store::TaskView& v) {
    RowRef row;
    auto previous = rows_.find(v.oid);
    if (previous != rows_.end() && SameTask(previous->second->record, v)) {
      row = previous->second;
    } else {
      auto made = std::make_shared<TaskRow>();
      made->record = TaskRecord{v.oid,
                                TaskFields{std::u16string(v.subject), v.importance, v.complete, v.start, v.due,
                                           v.recurrence, std::u16string(v.categories), std::u16string(v.note)},
                                v.completed};
      if (previous != rows_.end() && previous->second->record.fields.subject == v.subject)
        made->subjectKey = previous->second->subjectKey;
      else
        made->subjectKey = SortKey(v.subject);
      row = std::move(made);
    }
    loaded.emplace(v.oid, row);
    rows->push_back(std::move(row));
  });
  if (FAILED(hr)) {
    rows->clear();
    return hr;
  }
  rows_ = std::move(loaded);
  return S_OK;
}

}  // namespace pim
