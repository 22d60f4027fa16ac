#include "pim/task_rows.h"

#include <algorithm>

#include "pim/collation.h"

namespace pim {

namespace {

bool SameTask(const TaskRecord& r, const Store::TaskView& v) {
  const TaskFields& f = r.fields;
  return f.importance == v.importance && f.complete == v.complete && f.start == v.start && f.due == v.due &&
         r.completed == v.completed && f.recurrence == v.recurrence && f.subject == v.subject &&
         f.categories == v.categories && f.note == v.note && f.rule == v.rule;
}

// A row for record, keeping the sort key of old when the subject is the same.
RowRef NewRow(TaskRecord record, const TaskRow* old) {
  auto made = std::make_shared<TaskRow>();
  made->subjectKey = old && old->record.fields.subject == record.fields.subject ? old->subjectKey
                                                                                 : SortKey(record.fields.subject);
  made->record = std::move(record);
  return made;
}

}  // namespace

RowRef MakeRow(TaskRecord record) { return NewRow(std::move(record), nullptr); }

bool SubjectBefore(const RowRef& a, const RowRef& b) {
  if (int c = a->subjectKey.compare(b->subjectKey)) return c < 0;
  return a->record.oid < b->record.oid;
}

HRESULT RowCache::Load(Store& store, Snapshot* rows, uint64_t* generation) {
  std::lock_guard guard(lock_);
  // Taken before anything is read: a commit after it changes the next stamp.
  Store::Stamp stamp;
  bool stamped = SUCCEEDED(store.ChangeStamp(&stamp));
  if (stamped && complete_ && stamp == stamp_) {
    *rows = rows_;
    *generation = generation_;
    return S_OK;
  }
  Delta delta;
  HRESULT hr = complete_ ? ReadChanged(store, &delta) : E_FAIL;
  if (FAILED(hr)) hr = ReadAll(store, &delta);
  if (FAILED(hr)) {
    complete_ = false;   // the next load reads every task again
    return hr;
  }
  Apply(delta);
  stamp_ = stamp;
  complete_ = stamped;   // without a stamp the next load cannot tell what changed
  *rows = rows_;
  *generation = ++generation_;
  return S_OK;
}

HRESULT RowCache::ReadAll(Store& store, Delta* delta) {
  *delta = Delta{};
  const std::vector<RowRef>& before = *rows_;
  // Read before the query: a change committed in between is read again next
  // time, which does no harm.
  HRESULT hr = store.LastChange(&delta->lastChange);
  if (FAILED(hr)) return hr;
  std::vector<RowRef>& loaded = delta->rows;
  loaded.reserve(before.size() + 16);
  // Both the query and rows_ go in oid order, so the previous row of a task
  // is found by walking alongside.
  size_t previous = 0;
  hr = store.ForEachTask([&](const Store::TaskView& v) {
    while (previous < before.size() && before[previous]->record.oid < v.oid)
      delta->dropped.push_back(before[previous++].get());
    const TaskRow* old = previous < before.size() && before[previous]->record.oid == v.oid ? before[previous++].get()
                                                                                         : nullptr;
    if (old && SameTask(old->record, v)) {
      loaded.push_back(before[previous - 1]);
      return;
    }
    if (old) delta->dropped.push_back(old);
    RowRef made = NewRow(TaskRecord{v.oid,
                                    TaskFields{std::u16string(v.subject), v.importance, v.complete, v.start, v.due,
                                               v.recurrence, std::u16string(v.categories), std::u16string(v.note),
                                               std::string(v.rule)},
                                    v.completed},
                         old);
    loaded.push_back(made);
    delta->fresh.push_back(std::move(made));
  });
  if (FAILED(hr)) return hr;
  for (; previous < before.size(); ++previous) delta->dropped.push_back(before[previous].get());
  return S_OK;
}

HRESULT RowCache::ReadChanged(Store& store, Delta* delta) {
  *delta = Delta{};
  const std::vector<RowRef>& before = *rows_;
  std::vector<Change> changes;
  HRESULT hr = store.ChangesSince(lastChange_, &changes);
  if (FAILED(hr)) return hr;
  // The log keeps its sequence numbers without gaps; a gap means entries
  // were pruned before they were read. Many changes: one query is cheaper.
  if (!changes.empty() && changes.front().sequence != lastChange_ + 1) return E_FAIL;
  if (changes.size() > before.size() / 8 + 16) return E_FAIL;
  delta->lastChange = changes.empty() ? lastChange_ : changes.back().sequence;
  std::vector<LONG> oids;
  for (const Change& c : changes)
    if (c.database == store.TasksDatabase()) oids.push_back(c.record);
  std::sort(oids.begin(), oids.end());
  oids.erase(std::unique(oids.begin(), oids.end()), oids.end());

  // rows_ with each changed task read again (or gone), still in oid order.
  std::vector<RowRef>& loaded = delta->rows;
  loaded.reserve(before.size() + oids.size());
  size_t previous = 0;
  for (LONG oid : oids) {
    while (previous < before.size() && before[previous]->record.oid < oid) loaded.push_back(before[previous++]);
    const TaskRow* old = previous < before.size() && before[previous]->record.oid == oid ? before[previous++].get()
                                                                                       : nullptr;
    if (old) delta->dropped.push_back(old);
    TaskRecord record;
    hr = store.GetTask(oid, &record);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) continue;   // deleted
    if (FAILED(hr)) return hr;
    RowRef made = NewRow(std::move(record), old);
    loaded.push_back(made);
    delta->fresh.push_back(std::move(made));
  }
  for (; previous < before.size(); ++previous) loaded.push_back(before[previous]);
  return S_OK;
}

void RowCache::Apply(Delta& delta) {
  if (ordered_) {
    // The unchanged rows keep their order; the changed ones are sorted among
    // themselves and merged in. Many changes: one sort is as cheap.
    if (delta.fresh.size() > delta.rows.size() / 8) {
      bySubject_ = delta.rows;
      std::sort(bySubject_.begin(), bySubject_.end(), SubjectBefore);
    } else if (!delta.fresh.empty() || !delta.dropped.empty()) {
      std::sort(delta.dropped.begin(), delta.dropped.end());
      std::vector<RowRef> kept;
      kept.reserve(delta.rows.size());
      for (RowRef& row : bySubject_)
        if (!std::binary_search(delta.dropped.begin(), delta.dropped.end(), row.get())) kept.push_back(std::move(row));
      std::sort(delta.fresh.begin(), delta.fresh.end(), SubjectBefore);
      bySubject_.clear();
      bySubject_.reserve(delta.rows.size());
      std::merge(kept.begin(), kept.end(), delta.fresh.begin(), delta.fresh.end(), std::back_inserter(bySubject_),
                 SubjectBefore);
    }
  }
  rows_ = std::make_shared<const std::vector<RowRef>>(std::move(delta.rows));
  lastChange_ = delta.lastChange;
}

bool RowCache::SubjectOrder(uint64_t generation, std::vector<const TaskRow*>* rows) {
  std::lock_guard guard(lock_);
  if (generation != generation_) return false;
  if (!ordered_) {
    bySubject_ = *rows_;
    std::sort(bySubject_.begin(), bySubject_.end(), SubjectBefore);
    ordered_ = true;
  }
  rows->clear();
  rows->reserve(bySubject_.size());
  for (const RowRef& row : bySubject_) rows->push_back(row.get());
  return true;
}

}  // namespace pim
