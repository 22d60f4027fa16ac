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

  // Makes a new collection over what the cache loads at this call; collections handed out before
  // keep their own snapshot. The null order stands for the load's oid order, and passing the
  // generation marks the collection as the whole load, which lets Sort take the cache's subject
  // order.
  HRESULT STDMETHODCALLTYPE get_Items(IPOutlookItemCollection** items) override {
    if (!items) return E_POINTER;
    *items = nullptr;
    Snapshot snapshot;
    uint64_t generation = 0;
    HRESULT hr = session_->rows.Load(*session_->store, &snapshot, &generation);
    if (FAILED(hr)) return hr;
    *items = NewItemCollection(session_, std::move(snapshot), nullptr, generation);
    return S_OK;
  }

 private:
  std::shared_ptr<Session> session_;
};

// The orders Sort knows; ties always go by oid, so an order never varies.
enum class SortBy { Subject, Categories, Importance, StartDate, DueDate, DateCompleted, Complete, Oid };

// The brackets are part of the name and only ASCII letters ignore case: "[duedate]" is DueDate,
// while "DueDate" without brackets is refused. On failure *by is left unset, so the caller must
// not read it.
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

// Subject, Categories and Oid have their own branches in Sort and do not come here.
double NumericKey(const TaskNumbers& r, SortBy by) {
  switch (by) {
    case SortBy::Importance: return r.importance;
    case SortBy::StartDate: return r.start;
    case SortBy::DueDate: return r.due;
    case SortBy::DateCompleted: return r.completed;
    case SortBy::Complete: return r.complete;
    default: return 0;
  }
}

constexpr size_t kReadAhead = 8;   // rows

// An ordered view of some or all rows of one load. Sort and Restrict move pointers about and leave
// the rows themselves alone, so collections can share a snapshot and even an order vector. An
// order vector is therefore replaced and not changed in place.
class ItemCollection final : public com::ComObject<IPOutlookItemCollection, IID_IPOutlookItemCollection> {
 public:
  // source_ is built from session_ and snapshot_, which works because those two are declared, and
  // so initialized, before it.
  ItemCollection(std::shared_ptr<Session> session, Snapshot snapshot, RowOrder rows, uint64_t generation)
      : session_(std::move(session)),
        snapshot_(std::move(snapshot)),
        source_(std::make_shared<const TaskSource>(TaskSource{session_, snapshot_, RowRef()})),
        rows_(std::move(rows)),
        generation_(generation) {}

  // The new task is not put into this collection: the count stays the same, and the task reaches
  // the store at its Save.
  HRESULT STDMETHODCALLTYPE Add(IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = NewTask(session_, RowRef());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Count(int* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<int>(Size());
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Item(int index, IDispatch** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Indexes count from 1, so 0 is refused and Size() is the last valid one; At counts from 0.
    if (index < 1 || static_cast<size_t>(index) > Size()) return E_INVALIDARG;
    // Callers walk a collection in order, and its rows lie anywhere in
    // memory: the row a few ahead is fetched while this one is read.
    if (static_cast<size_t>(index) + kReadAhead <= Size()) {
      // With 20 rows, Item(1) fetches At(8), the row Item(9) will read. The last eight indexes
      // fetch nothing, as At does not check its range. A prefetch is a hint that cannot fault, so
      // the offsets may pass the end of a row.
      const char* ahead = reinterpret_cast<const char*>(At(index - 1 + kReadAhead));
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    *item = NewTask(source_, At(index - 1));
    return S_OK;
  }

  // Filters this collection's rows in their present order, so a Sort made before carries over to
  // the result. This collection stays as it was.
  HRESULT STDMETHODCALLTYPE Restrict(LPCWSTR query, IPOutlookItemCollection** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (!query) return E_INVALIDARG;
    HRESULT hr = E_INVALIDARG;
    auto parsed = Query::Parse(query, &hr);
    if (!parsed) return hr;
    // One importance of the whole load in subject order: the cache keeps it.
    RowOrder kept;
    // The shortcut needs the cache's own subject order here, since its answer comes in that order.
    // When the query has another shape or the cache declines, the scan below gives the result.
    LONG importance;
    if (!(inSubjectOrder_ && parsed->IsImportance(&importance) &&
          session_->rows.SubjectOrderOf(generation_, importance, &kept))) {
      auto matching = std::make_shared<std::vector<const TaskRow*>>();
      for (size_t i = 0; i < Size(); ++i)
        if (parsed->Matches(*At(i))) matching->push_back(At(i));
      kept = std::move(matching);
    }
    *result = NewItemCollection(session_, snapshot_, std::move(kept), 0);
    return S_OK;
  }

  // Reorders this collection alone. An unknown property is refused before anything changes.
  HRESULT STDMETHODCALLTYPE Sort(LPCWSTR property, VARIANT_BOOL descending) override {
    SortBy by;
    if (!ParseSortProperty(property, &by)) return E_INVALIDARG;
    bool down = descending != VARIANT_FALSE;
    // Cleared before any order is chosen, so that it is true just when the cache's order was taken
    // below.
    inSubjectOrder_ = false;
    // Descending turns the comparison round but not the tie: tasks with oids 3 and 7 and the same
    // due date come as 3, 7 in both directions.
    auto order = [down](int comparison, LONG oidA, LONG oidB) {
      if (comparison != 0) return down ? comparison > 0 : comparison < 0;
      return oidA < oidB;
    };
    // The whole load in ascending order: the cache keeps that order.
    if (by == SortBy::Subject && !down && generation_ && session_->rows.SubjectOrder(generation_, &rows_)) {
      // rows_ is now shared with the cache; this flag lets Restrict ask the cache for one
      // importance.
      inSubjectOrder_ = true;
      return S_OK;
    }
    // Sorts a fresh vector because the present one may belong to the cache or to another
    // collection too.
    auto sorted = std::make_shared<std::vector<const TaskRow*>>();
    sorted->reserve(Size());
    for (size_t i = 0; i < Size(); ++i) sorted->push_back(At(i));
    std::vector<const TaskRow*>& rows = *sorted;
    switch (by) {
      case SortBy::Subject:
        std::sort(rows.begin(), rows.end(), [&](const TaskRow* a, const TaskRow* b) {
          return order(a->SubjectKey().compare(b->SubjectKey()), a->Oid(), b->Oid());
        });
        break;
      case SortBy::Categories: {
        // The sort keys are made once for each row and kept beside it, instead of twice in every
        // comparison. The sorted rows are then written back over the plain list.
        std::vector<std::pair<std::string, const TaskRow*>> keyed;
        keyed.reserve(rows.size());
        std::u16string widened;
        for (const TaskRow* row : rows) keyed.emplace_back(SortKey(row->Categories().View(&widened)), row);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
          return order(a.first.compare(b.first), a.second->Oid(), b.second->Oid());
        });
        for (size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].second;
        break;
      }
      case SortBy::Oid:
        std::sort(rows.begin(), rows.end(), [&](const TaskRow* a, const TaskRow* b) {
          // The oids go in as the comparison, not as the tie, because a tie ignores the direction:
          // descending must give 7, 3.
          return order(a->Oid() < b->Oid() ? -1 : a->Oid() > b->Oid(), 0, 0);
        });
        break;
      default:
        std::sort(rows.begin(), rows.end(), [&](const TaskRow* a, const TaskRow* b) {
          // Dates compare as plain numbers, and NO_DATE gets no special place among them.
          double x = NumericKey(a->Numbers(), by), y = NumericKey(b->Numbers(), by);
          return order(x < y ? -1 : x > y ? 1 : 0, a->Oid(), b->Oid());
        });
    }
    rows_ = std::move(sorted);
    return S_OK;
  }

 private:
  std::shared_ptr<Session> session_;
  Snapshot snapshot_;                 // keeps every row of rows_ alive
  std::shared_ptr<const TaskSource> source_;   // the same, for its tasks
  // The rows in their order: null for the load's own (oid) order, shared
  // with the cache or another collection when they are its order.
  size_t Size() const { return rows_ ? rows_->size() : snapshot_->size(); }
  // No range check: i must be below Size().
  const TaskRow* At(size_t i) const { return rows_ ? (*rows_)[i] : (*snapshot_)[i].get(); }

  RowOrder rows_;
  // Sort leaves it alone, since a reordered load is still whole. A subset must carry 0, or a later
  // Sort by subject would bring back the rows that Restrict left out.
  uint64_t generation_;   // the RowCache load these rows are the whole of; 0 for a subset
  bool inSubjectOrder_ = false;   // rows_ is the cache's subject order of that load
};

}  // namespace

IFolder* NewTasksFolder(std::shared_ptr<Session> session) { return new TasksFolder(std::move(session)); }

IPOutlookItemCollection* NewItemCollection(std::shared_ptr<Session> session, Snapshot snapshot, RowOrder rows,
                                           uint64_t generation) {
  return new ItemCollection(std::move(session), std::move(snapshot), std::move(rows), generation);
}

}  // namespace pim
