#include "pim/task_rows.h"

#include <algorithm>

#include "pim/collation.h"

namespace pim {

namespace {

// Up to this many rows changed, each is placed on its own (a search and a
// move of the pointers after it); more, and they are merged in one pass.
constexpr size_t kFewChanges = 16;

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

bool SubjectBefore(const TaskRow* a, const TaskRow* b) {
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
    // The unchanged rows keep their order: the replaced and gone ones are
    // taken out in place and the changed ones put in among them. Many
    // changes: one sort is as cheap.
    if (delta.fresh.size() > delta.rows.size() / 8) {
      OrderAll(delta.rows);
    } else if (delta.fresh.size() + delta.dropped.size() <= kFewChanges) {
      // A few rows: each found by its order and moved in or out alone.
      for (const TaskRow* row : delta.dropped) {
        auto at = std::lower_bound(bySubject_.begin(), bySubject_.end(), row, SubjectBefore);
        if (at != bySubject_.end() && *at == row) bySubject_.erase(at);
      }
      for (const RowRef& row : delta.fresh)
        bySubject_.insert(std::upper_bound(bySubject_.begin(), bySubject_.end(), row.get(), SubjectBefore), row.get());
    } else {
      std::sort(delta.dropped.begin(), delta.dropped.end());
      auto gone = [&](const TaskRow* row) {
        return std::binary_search(delta.dropped.begin(), delta.dropped.end(), row);
      };
      bySubject_.erase(std::remove_if(bySubject_.begin(), bySubject_.end(), gone), bySubject_.end());
      std::vector<const TaskRow*> fresh;
      fresh.reserve(delta.fresh.size());
      for (const RowRef& row : delta.fresh) fresh.push_back(row.get());
      std::sort(fresh.begin(), fresh.end(), SubjectBefore);
      size_t kept = bySubject_.size();
      bySubject_.insert(bySubject_.end(), fresh.begin(), fresh.end());
      std::inplace_merge(bySubject_.begin(), bySubject_.begin() + static_cast<std::ptrdiff_t>(kept), bySubject_.end(),
                         SubjectBefore);
    }
  }
  rows_ = std::make_shared<const std::vector<RowRef>>(std::move(delta.rows));
  lastChange_ = delta.lastChange;
}

void RowCache::OrderAll(const std::vector<RowRef>& rows) {
  bySubject_.clear();
  bySubject_.reserve(rows.size());
  for (const RowRef& row : rows) bySubject_.push_back(row.get());
  std::sort(bySubject_.begin(), bySubject_.end(), SubjectBefore);
}

bool RowCache::SubjectOrder(uint64_t generation, std::vector<const TaskRow*>* rows) {
  std::lock_guard guard(lock_);
  if (generation != generation_) return false;
  if (!ordered_) {
    OrderAll(*rows_);
    ordered_ = true;
  }
  *rows = bySubject_;
  return true;
}

}  // namespace pim
