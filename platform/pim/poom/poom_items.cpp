// IFolder and IPOutlookItemCollection: snapshots of the Tasks database.
#include <algorithm>
#include "com/com_object.h"
#include "pim/collation.h"
#include "pim/poom/poom.h"
#include "pim/query.h"

namespace pim {

namespace {

class TasksFolder final : public com::ComObject<IFolder, IID_IFolder> {
 public:
  explicit TasksFolder(std::shared_ptr<Session> session) : session_(std::move(session)) {}

  HRESULT STDMETHODCALLTYPE get_Items(IPOutlookItemCollection** items) override {
    if (!items) return E_POINTER;
    *items = nullptr;
    Snapshot snapshot;
    uint64_t generation = 0;
    HRESULT hr = session_->rows.Load(*session_->store, &snapshot, &generation);
    if (FAILED(hr)) return hr;
    std::vector<const TaskRow*> rows;
    rows.reserve(snapshot->size());
    for (const RowRef& row : *snapshot) rows.push_back(row.get());
    *items = NewItemCollection(session_, std::move(snapshot), std::move(rows), generation);
    return S_OK;
  }

 private:
  std::shared_ptr<Session> session_;
};

// The orders Sort knows; ties always go by oid, so an order never varies.
enum class SortBy { Subject, Categories, Importance, StartDate, DueDate, DateCompleted, Complete, Oid };

bool ParseSortProperty(LPCWSTR property, SortBy* by) {
  static const std::pair<std::u16string_view, SortBy> names[] = {
      {u"[Subject]", SortBy::Subject},     {u"[Categories]", SortBy::Categories},
      {u"[Importance]", SortBy::Importance}, {u"[StartDate]", SortBy::StartDate},
      {u"[DueDate]", SortBy::DueDate},     {u"[DateCompleted]", SortBy::DateCompleted},
      {u"[Complete]", SortBy::Complete},   {u"[Oid]", SortBy::Oid}};
  if (!property) return false;
  std::u16string_view wanted(property);
  for (const auto& [name, value] : names)
    if (name.size() == wanted.size() &&
        std::equal(name.begin(), name.end(), wanted.begin(), [](char16_t a, char16_t b) {
          auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
          return lower(a) == lower(b);
        })) {
      *by = value;
      return true;
    }
  return false;
}

double NumericKey(const TaskRecord& r, SortBy by) {
  switch (by) {
    case SortBy::Importance: return r.fields.importance;
    case SortBy::StartDate: return r.fields.start;
    case SortBy::DueDate: return r.fields.due;
    case SortBy::DateCompleted: return r.completed;
    case SortBy::Complete: return r.fields.complete;
    default: return 0;
  }
}

class ItemCollection final : public com::ComObject<IPOutlookItemCollection, IID_IPOutlookItemCollection> {
 public:
  ItemCollection(std::shared_ptr<Session> session, Snapshot snapshot, std::vector<const TaskRow*> rows,
                 uint64_t generation)
      : session_(std::move(session)), snapshot_(std::move(snapshot)), rows_(std::move(rows)), generation_(generation) {}

  HRESULT STDMETHODCALLTYPE Add(IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = NewTask(session_, nullptr);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Count(int* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<int>(rows_.size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Item(int index, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 1 || static_cast<size_t>(index) > rows_.size()) return E_INVALIDARG;
    *item = NewTask(session_, RowRef(snapshot_, rows_[index - 1]));   // shares the snapshot's ownership
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Restrict(LPCWSTR query, IPOutlookItemCollection** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!query) return E_INVALIDARG;
    HRESULT hr = E_INVALIDARG;
    auto parsed = Query::Parse(query, &hr);
    if (!parsed) return hr;
    std::vector<const TaskRow*> kept;
    for (const TaskRow* row : rows_)
      if (parsed->Matches(*row)) kept.push_back(row);
    *result = NewItemCollection(session_, snapshot_, std::move(kept), 0);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Sort(LPCWSTR property, VARIANT_BOOL descending) override {
    SortBy by;
    if (!ParseSortProperty(property, &by)) return E_INVALIDARG;
    bool down = descending != VARIANT_FALSE;
    auto order = [down](int comparison, LONG oidA, LONG oidB) {
      if (comparison != 0) return down ? comparison > 0 : comparison < 0;
      return oidA < oidB;
    };
    switch (by) {
      case SortBy::Subject:
        // The whole load in ascending order: the cache keeps that order.
        if (!down && generation_ && session_->rows.SubjectOrder(generation_, &rows_)) break;
        std::sort(rows_.begin(), rows_.end(), [&](const TaskRow* a, const TaskRow* b) {
          return order(a->subjectKey.compare(b->subjectKey), a->record.oid, b->record.oid);
        });
        break;
      case SortBy::Categories: {
        std::vector<std::pair<std::string, const TaskRow*>> keyed;
        keyed.reserve(rows_.size());
        for (const TaskRow* row : rows_) keyed.emplace_back(SortKey(row->record.fields.categories), row);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
          return order(a.first.compare(b.first), a.second->record.oid, b.second->record.oid);
        });
        for (size_t i = 0; i < keyed.size(); ++i) rows_[i] = keyed[i].second;
        break;
      }
      case SortBy::Oid:
        std::sort(rows_.begin(), rows_.end(), [&](const TaskRow* a, const TaskRow* b) {
          return order(a->record.oid < b->record.oid ? -1 : a->record.oid > b->record.oid, 0, 0);
        });
        break;
      default:
        std::sort(rows_.begin(), rows_.end(), [&](const TaskRow* a, const TaskRow* b) {
          double x = NumericKey(a->record, by), y = NumericKey(b->record, by);
          return order(x < y ? -1 : x > y ? 1 : 0, a->record.oid, b->record.oid);
        });
    }
    return S_OK;
  }

 private:
  std::shared_ptr<Session> session_;
  Snapshot snapshot_;                 // keeps every row of rows_ alive
  std::vector<const TaskRow*> rows_;
  uint64_t generation_;   // the RowCache load these rows are the whole of; 0 for a subset
};

}  // namespace

IFolder* NewTasksFolder(std::shared_ptr<Session> session) { return new TasksFolder(std::move(session)); }

IPOutlookItemCollection* NewItemCollection(std::shared_ptr<Session> session, Snapshot snapshot,
                                           std::vector<const TaskRow*> rows, uint64_t generation) {
  return new ItemCollection(std::move(session), std::move(snapshot), std::move(rows), generation);
}

}  // namespace pim
