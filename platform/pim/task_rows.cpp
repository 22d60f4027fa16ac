#include "pim/task_rows.h"

#include <algorithm>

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

bool SubjectBefore(const RowRef& a, const RowRef& b) {
  if (int c = a->subjectKey.compare(b->subjectKey)) return c < 0;
  return a->record.oid < b->record.oid;
}

HRESULT RowCache::Load(Store& store, std::vector<RowRef>* rows, uint64_t* generation) {
  std::lock_guard guard(lock_);
  // Taken before the query: a commit after it changes the next stamp.
  Store::Stamp stamp;
  bool stamped = SUCCEEDED(store.ChangeStamp(&stamp));
  if (stamped && stampValid_ && stamp == stamp_) {
    *rows = rows_;
    *generation = generation_;
    return S_OK;
  }
  std::vector<RowRef> loaded, fresh;
  std::vector<const TaskRow*> dropped;
  loaded.reserve(rows_.size() + 16);
  // Both the query and rows_ go in oid order, so the previous row of a task
  // is found by walking alongside.
  size_t previous = 0;
  HRESULT hr = store.ForEachTask([&](const Store::TaskView& v) {
    while (previous < rows_.size() && rows_[previous]->record.oid < v.oid) dropped.push_back(rows_[previous++].get());
    const TaskRow* old = previous < rows_.size() && rows_[previous]->record.oid == v.oid ? rows_[previous++].get()
                                                                                         : nullptr;
    if (old && SameTask(old->record, v)) {
      loaded.push_back(rows_[previous - 1]);
      return;
    }
    if (old) dropped.push_back(old);
    auto made = std::make_shared<TaskRow>();
    made->record = TaskRecord{v.oid,
                              TaskFields{std::u16string(v.subject), v.importance, v.complete, v.start, v.due,
                                         v.recurrence, std::u16string(v.categories), std::u16string(v.note)},
                              v.completed};
    made->subjectKey = old && old->record.fields.subject == v.subject ? old->subjectKey : SortKey(v.subject);
    loaded.push_back(made);
    fresh.push_back(std::move(made));
  });
  if (FAILED(hr)) {
    rows->clear();
    stampValid_ = false;   // the next load queries again
    return hr;
  }
  for (; previous < rows_.size(); ++previous) dropped.push_back(rows_[previous].get());

  if (ordered_) {
    // The unchanged rows keep their order; the changed ones are sorted among
    // themselves and merged in. Many changes: one sort is as cheap.
    if (fresh.size() > loaded.size() / 8) {
      bySubject_ = loaded;
      std::sort(bySubject_.begin(), bySubject_.end(), SubjectBefore);
    } else if (!fresh.empty() || !dropped.empty()) {
      std::sort(dropped.begin(), dropped.end());
      std::vector<RowRef> kept;
      kept.reserve(loaded.size());
      for (RowRef& row : bySubject_)
        if (!std::binary_search(dropped.begin(), dropped.end(), row.get())) kept.push_back(std::move(row));
      std::sort(fresh.begin(), fresh.end(), SubjectBefore);
      bySubject_.clear();
      bySubject_.reserve(loaded.size());
      std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(bySubject_), SubjectBefore);
    }
  }
  rows_ = loaded;
  *rows = std::move(loaded);
  stamp_ = stamp;
  stampValid_ = stamped;   // without one the next load cannot tell what changed
  *generation = ++generation_;
  return S_OK;
}

bool RowCache::SubjectOrder(uint64_t generation, std::vector<RowRef>* rows) {
  std::lock_guard guard(lock_);
  if (generation != generation_) return false;
  if (!ordered_) {
    bySubject_ = rows_;
    std::sort(bySubject_.begin(), bySubject_.end(), SubjectBefore);
    ordered_ = true;
  }
  *rows = bySubject_;
  return true;
}

}  // namespace pim
