#include "pim/task_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>

#include "pim/collation.h"
#include "pim/first_load.h"
#include "pim/row_maker.h"

namespace pim {

namespace {

// Up to this many rows changed, each is placed on its own (a search and a
// move of the pointers after it); more, and they are merged in one pass.
constexpr size_t kFewChanges = 16;

bool OidBefore(const RowRef& row, LONG oid) { return row->Oid() < oid; }

bool SameTask(const TaskRow& row, const Store::TaskView& v) {
  TaskNumbers r = row.Numbers();
  return r.importance == v.importance && r.complete == v.complete && r.start == v.start && r.due == v.due &&
         r.completed == v.completed && r.recurrence == v.recurrence && row.Subject() == v.subject &&
         row.Categories() == v.categories && row.Note() == v.note && row.Rule() == v.rule;
}

// Whole days as the store keeps them, exactly (no -0).
bool FitsDay(DATE day) {
  return day >= INT32_MIN && day <= INT32_MAX && day == static_cast<DATE>(static_cast<int32_t>(day)) &&
         !(day == 0 && std::signbit(day));
}

bool FitsByte(LONG value) { return value >= INT8_MIN && value <= INT8_MAX; }

bool Narrow(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit <= 0xFF; });
}

char* CopyText(std::u16string_view text, bool narrow, char* out) {
  if (narrow) {
    for (char16_t unit : text) *out++ = static_cast<char>(unit);   // every unit fits a byte
    return out;
  }
  std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
  return out + text.size() * sizeof(char16_t);
}

}  // namespace

RowRef::RowRef(const TaskRow* row) : row_(row) {
  if (row_) row_->references_.fetch_add(1, std::memory_order_relaxed);
}

RowRef::~RowRef() {
  if (row_ && row_->references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    row_->~TaskRow();
    ::operator delete(const_cast<TaskRow*>(row_));
  }
}

void RowText::CopyTo(char16_t* out) const {
  if (!narrow_) {
    std::memcpy(out, data_, size_ * sizeof(char16_t));
    return;
  }
  // Every rebuild widens two texts of every task: eight or sixteen units at
  // a time, the last block overlapping the one before it.
  const auto* bytes = static_cast<const unsigned char*>(data_);
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto widen16 = [&](size_t at) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(units, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 8), _mm_unpackhi_epi8(units, zero));
  };
  auto widen8 = [&](size_t at) {
    __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(units, zero));
  };
  if (size_ >= 16) {
    for (size_t i = 0; i + 16 < size_; i += 16) widen16(i);
    widen16(size_ - 16);
    return;
  }
  if (size_ >= 8) {
    widen8(0);
    widen8(size_ - 8);
    return;
  }
#endif
  for (size_t i = 0; i < size_; ++i) out[i] = bytes[i];
}

std::u16string RowText::Wide() const {
  std::u16string wide(size_, u'\0');
  CopyTo(wide.data());
  return wide;
}

std::u16string_view RowText::View(std::u16string* buffer) const {
  if (!narrow_) return {static_cast<const char16_t*>(data_), size_};
  buffer->resize(size_);
  CopyTo(buffer->data());
  return *buffer;
}

bool RowText::operator==(std::u16string_view other) const {
  if (other.size() != size_) return false;
  if (!narrow_) return std::memcmp(data_, other.data(), size_ * sizeof(char16_t)) == 0;
  const auto* bytes = static_cast<const unsigned char*>(data_);
  return std::equal(bytes, bytes + size_, other.begin());
}

TaskNumbers NumbersOf(const TaskRecord& r) {
  const TaskFields& f = r.fields;
  return {r.oid, f.importance, f.complete, f.start, f.due, r.completed, f.recurrence};
}

TaskNumbers TaskRow::Wide() const {
  TaskNumbers numbers;
  std::memcpy(&numbers, WideAt(), sizeof numbers);
  return numbers;
}

TaskRow::Form TaskRow::FormOf(const Store::TaskView& task, std::string_view subjectKey) {
  Form form;
  form.narrow = Narrow(task.subject) && Narrow(task.categories) && Narrow(task.note);
  form.wide = !FitsDay(task.start) || !FitsDay(task.due) || !FitsDay(task.completed) || !FitsByte(task.importance) ||
              !FitsByte(task.recurrence);
  size_t units = task.subject.size() + task.categories.size() + task.note.size();
  form.bytes = sizeof(TaskRow) + units * (form.narrow ? 1 : sizeof(char16_t)) + task.rule.size() + subjectKey.size() +
               (form.wide ? sizeof(TaskNumbers) : 0);
  return form;
}

const TaskRow* TaskRow::MakeAt(void* at, const Form& form, const Store::TaskView& task, std::string_view subjectKey) {
  auto* row = new (at) TaskRow;
  row->oid_ = task.oid;
  row->complete_ = task.complete;
  row->narrow_ = form.narrow;
  row->wide_ = form.wide;
  if (!form.wide) {
    row->start_ = static_cast<int32_t>(task.start);
    row->due_ = static_cast<int32_t>(task.due);
    row->completed_ = static_cast<int32_t>(task.completed);
    row->importance_ = static_cast<int8_t>(task.importance);
    row->recurrence_ = static_cast<int8_t>(task.recurrence);
  }
  row->subjectLength_ = static_cast<uint32_t>(task.subject.size());
  row->categoriesLength_ = static_cast<uint32_t>(task.categories.size());
  row->noteLength_ = static_cast<uint32_t>(task.note.size());
  row->ruleLength_ = static_cast<uint32_t>(task.rule.size());
  row->keyLength_ = static_cast<uint32_t>(subjectKey.size());
  auto* out = const_cast<char*>(row->Texts());
  out = CopyText(task.subject, form.narrow, out);
  out = CopyText(task.categories, form.narrow, out);
  out = CopyText(task.note, form.narrow, out);
  out = std::copy(task.rule.begin(), task.rule.end(), out);
  out = std::copy(subjectKey.begin(), subjectKey.end(), out);
  if (form.wide) {
    TaskNumbers numbers{task.oid, task.importance, task.complete, task.start, task.due, task.completed, task.recurrence};
    std::memcpy(out, &numbers, sizeof numbers);
  }
  return row;
}

RowRef TaskRow::Make(const Store::TaskView& task, std::string_view subjectKey) {
  Form form = FormOf(task, subjectKey);
  return RowRef(MakeAt(::operator new(form.bytes), form, task, subjectKey));
}

size_t TaskRow::Size() const {
  return sizeof(TaskRow) + static_cast<size_t>(WideAt() - Texts()) + (wide_ ? sizeof(TaskNumbers) : 0);
}

RowRef TaskRow::Copy() const {
  auto* row = new (::operator new(Size())) TaskRow;
  row->oid_ = oid_;
  row->start_ = start_;
  row->due_ = due_;
  row->completed_ = completed_;
  row->importance_ = importance_;
  row->recurrence_ = recurrence_;
  row->complete_ = complete_;
  row->narrow_ = narrow_;
  row->wide_ = wide_;
  row->subjectLength_ = subjectLength_;
  row->categoriesLength_ = categoriesLength_;
  row->noteLength_ = noteLength_;
  row->ruleLength_ = ruleLength_;
  row->keyLength_ = keyLength_;
  std::memcpy(const_cast<char*>(row->Texts()), Texts(), Size() - sizeof(TaskRow));
  return RowRef(row);
}

TaskRecord TaskRow::Record() const {
  TaskNumbers n = Numbers();
  return TaskRecord{n.oid,
                    TaskFields{Subject().Wide(), n.importance, n.complete, n.start, n.due, n.recurrence,
                               Categories().Wide(), Note().Wide(), std::string(Rule())},
                    n.completed};
}

Store::TaskView ViewOf(const TaskRecord& r) {
  const TaskFields& f = r.fields;
  return Store::TaskView{r.oid,  f.subject, f.categories, f.note,    f.importance, f.complete,
                         f.start, f.due,    r.completed, f.recurrence, f.rule};
}

RowRef MakeRow(const TaskRecord& record) { return NewRow(ViewOf(record), nullptr); }

namespace {

uint64_t KeyBytes(std::string_view key, size_t from) {
  uint64_t value = 0;
  for (size_t i = from; i < from + 8; ++i)
    value = value << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return value;
}

}  // namespace

KeyedRow Keyed(const TaskRow* row) {
  std::string_view key = row->SubjectKey();
  return {KeyBytes(key, 0), KeyBytes(key, 8), row};
}

bool KeyedBefore(const KeyedRow& a, const KeyedRow& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.second != b.second) return a.second < b.second;
  return SubjectBefore(a.row, b.row);
}

bool SubjectBefore(const TaskRow* a, const TaskRow* b) {
  if (int c = a->SubjectKey().compare(b->SubjectKey())) return c < 0;
  return a->Oid() < b->Oid();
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
  std::vector<const TaskRow*>& loaded = delta->rows;
  if (before.empty() && SUCCEEDED(LoadInRanges(store, &delta->fresh, &delta->listed))) {
    loaded.reserve(delta->fresh.size());
    for (const RowRef& row : delta->fresh) loaded.push_back(row.get());
    return S_OK;
  }
  loaded.reserve(before.size() + 16);
  // Both the query and rows_ go in oid order, so the previous row of a task
  // is found by walking alongside.
  size_t previous = 0;
  RowMaker maker;
  hr = store.ForEachTask([&](const Store::TaskView& v) {
    while (previous < before.size() && before[previous]->Oid() < v.oid)
      delta->dropped.push_back(before[previous++].get());
    const TaskRow* old = previous < before.size() && before[previous]->Oid() == v.oid ? before[previous++].get()
                                                                                         : nullptr;
    if (old && SameTask(*old, v)) {
      loaded.push_back(old);
      return;
    }
    if (old) delta->dropped.push_back(old);
    maker.Add(v, old, loaded.size());
    loaded.push_back(nullptr);   // the maker's row goes here
  });
  maker.Finish(&loaded, &delta->fresh);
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

  // rows_ with each changed task read again (or gone), still in oid order;
  // a few are found and changed in rows_'s own place by Apply.
  delta->inPlace = oids.size() <= kFewChanges;
  std::vector<const TaskRow*>& loaded = delta->rows;
  if (!delta->inPlace) loaded.reserve(before.size() + oids.size());
  size_t previous = 0;
  for (LONG oid : oids) {
    if (delta->inPlace) {
      previous = static_cast<size_t>(std::lower_bound(before.begin(), before.end(), oid, OidBefore) - before.begin());
    } else {
      while (previous < before.size() && before[previous]->Oid() < oid) loaded.push_back(before[previous++].get());
    }
    const TaskRow* old = previous < before.size() && before[previous]->Oid() == oid ? before[previous++].get()
                                                                                       : nullptr;
    if (old) delta->dropped.push_back(old);
    TaskRecord record;
    hr = store.GetTask(oid, &record);
    if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) continue;   // deleted
    if (FAILED(hr)) return hr;
    RowRef made = NewRow(ViewOf(record), old);
    if (!delta->inPlace) loaded.push_back(made.get());
    delta->fresh.push_back(std::move(made));
  }
  if (!delta->inPlace)
    for (; previous < before.size(); ++previous) loaded.push_back(before[previous].get());
  return S_OK;
}

namespace {

// Takes dropped (ascending by address) out of order and puts fresh
// (ascending by SubjectBefore) in, keeping order by SubjectBefore.
void Reorder(std::vector<const TaskRow*>& order, const std::vector<const TaskRow*>& dropped,
             const std::vector<const TaskRow*>& fresh) {
  if (fresh.size() + dropped.size() <= kFewChanges) {
    // A few rows: each found by its order and moved in or out alone.
    for (const TaskRow* row : dropped) {
      auto at = std::lower_bound(order.begin(), order.end(), row, SubjectBefore);
      if (at != order.end() && *at == row) order.erase(at);
    }
    for (const TaskRow* row : fresh) order.insert(std::upper_bound(order.begin(), order.end(), row, SubjectBefore), row);
    return;
  }
  auto gone = [&](const TaskRow* row) { return std::binary_search(dropped.begin(), dropped.end(), row); };
  order.erase(std::remove_if(order.begin(), order.end(), gone), order.end());
  size_t kept = order.size();
  order.insert(order.end(), fresh.begin(), fresh.end());
  std::inplace_merge(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(), SubjectBefore);
}

// The order to change: itself when the cache alone holds it, else a copy
// (a collection given it keeps what it was given).
std::vector<const TaskRow*>& Unshared(std::shared_ptr<std::vector<const TaskRow*>>& order) {
  if (order.use_count() > 1) order = std::make_shared<std::vector<const TaskRow*>>(*order);
  return *order;
}

bool KnownImportance(LONG importance) { return importance >= olImportanceLow && importance <= olImportanceHigh; }

std::vector<const TaskRow*> OfImportance(const std::vector<const TaskRow*>& rows, LONG importance) {
  std::vector<const TaskRow*> of;
  for (const TaskRow* row : rows)
    if (row->Importance() == importance) of.push_back(row);
  return of;
}

}  // namespace

void RowCache::Apply(Delta& delta) {
  listed_ = std::move(delta.listed);
  bool orderAll = false;
  if (ordered_) {
    // The unchanged rows keep their order: the replaced and gone ones are
    // taken out in place and the changed ones put in among them. Many
    // changes: one sort is as cheap.
    if (delta.fresh.size() > (delta.inPlace ? rows_->size() : delta.rows.size()) / 8) {
      orderAll = true;
    } else {
      std::sort(delta.dropped.begin(), delta.dropped.end());
      std::vector<const TaskRow*> fresh;
      fresh.reserve(delta.fresh.size());
      for (const RowRef& row : delta.fresh) fresh.push_back(row.get());
      std::sort(fresh.begin(), fresh.end(), SubjectBefore);
      Reorder(Unshared(bySubject_), delta.dropped, fresh);
      for (LONG p = olImportanceLow; p <= olImportanceHigh; ++p)
        Reorder(Unshared(byImportance_[p]), OfImportance(delta.dropped, p), OfImportance(fresh, p));
    }
  }
  // The new load's references: the fresh rows' and the kept ones' of the
  // last load, taken over from it when nothing else holds it (no reference
  // counted up and down for every row), else shared. Both go in oid order.
  auto& before = const_cast<std::vector<RowRef>&>(*rows_);   // made non-const below
  bool sole = rows_.use_count() == 1;
  if (delta.inPlace) {
    // A few rows out and in, each found by its oid, in the last load
    // itself when nothing else holds it, else in a copy of it.
    if (!sole) rows_ = std::make_shared<std::vector<RowRef>>(before);
    auto& rows = const_cast<std::vector<RowRef>&>(*rows_);
    // A task read again takes its row's place; only gone and new ones
    // move the rows after them.
    std::vector<LONG> freshOids;
    for (const RowRef& row : delta.fresh) freshOids.push_back(row->Oid());
    for (const TaskRow* gone : delta.dropped) {
      if (std::binary_search(freshOids.begin(), freshOids.end(), gone->Oid())) continue;
      auto at = std::lower_bound(rows.begin(), rows.end(), gone->Oid(), OidBefore);
      if (at != rows.end() && at->get() == gone) rows.erase(at);
    }
    for (RowRef& row : delta.fresh) {
      auto at = std::lower_bound(rows.begin(), rows.end(), row->Oid(), OidBefore);
      if (at != rows.end() && (*at)->Oid() == row->Oid())
        *at = std::move(row);
      else
        rows.insert(at, std::move(row));
    }
    lastChange_ = delta.lastChange;
    if (orderAll) MakeOrders();
    return;
  }
  auto loaded = std::make_shared<std::vector<RowRef>>();
  loaded->reserve(delta.rows.size());
  size_t kept = 0, fresh = 0;
  for (const TaskRow* row : delta.rows) {
    if (fresh < delta.fresh.size() && delta.fresh[fresh].get() == row) {
      loaded->push_back(std::move(delta.fresh[fresh++]));
      continue;
    }
    while (before[kept].get() != row) ++kept;
    loaded->push_back(sole ? std::move(before[kept]) : before[kept]);
    ++kept;
  }
  rows_ = std::move(loaded);
  lastChange_ = delta.lastChange;
  if (orderAll) MakeOrders();
}

void RowCache::OrderAll(const std::vector<RowRef>& rows) {
  {
    std::vector<KeyedRow> keyed;
    keyed.reserve(rows.size());
    for (const RowRef& row : rows) keyed.push_back(Keyed(row.get()));
    std::sort(keyed.begin(), keyed.end(), KeyedBefore);
    bySubject_ = std::make_shared<std::vector<const TaskRow*>>();
    bySubject_->reserve(rows.size());
    for (const KeyedRow& k : keyed) bySubject_->push_back(k.row);
  }
  // Split once the entries are gone (the first load's peak is this sort).
  SplitByImportance();
}

void RowCache::SplitByImportance() {
  size_t counts[olImportanceHigh + 1] = {};
  for (const TaskRow* row : *bySubject_)
    if (KnownImportance(row->Importance())) ++counts[row->Importance()];
  for (LONG p = olImportanceLow; p <= olImportanceHigh; ++p) {
    byImportance_[p] = std::make_shared<std::vector<const TaskRow*>>();
    byImportance_[p]->reserve(counts[p]);
  }
  for (const TaskRow* row : *bySubject_)
    if (KnownImportance(row->Importance())) byImportance_[row->Importance()]->push_back(row);
}

namespace {

// Stretches of rows each in SubjectBefore order, merged into one by a
// tournament: every inner node keeps the loser of the match below it and
// the winner goes up, so taking the first row replays only its stretch's
// path, one comparison a level.
class Tournament {
 public:
  struct Stretch {
    const KeyedRow* at;
    const KeyedRow* end;
  };
  explicit Tournament(std::vector<Stretch> stretches)
      : stretches_(std::move(stretches)), loser_(stretches_.size()) {
    winner_ = stretches_.empty() ? 0 : Play(1);
  }
  // The next row in order; null once every stretch has ended.
  const TaskRow* Next() {
    if (stretches_.empty() || Ended(winner_)) return nullptr;
    const TaskRow* row = stretches_[winner_].at++->row;
    size_t current = winner_;
    for (size_t node = (winner_ + stretches_.size()) / 2; node > 0; node /= 2)
      if (Before(loser_[node], current)) std::swap(loser_[node], current);
    winner_ = current;
    return row;
  }

 private:
  bool Ended(size_t s) const { return stretches_[s].at == stretches_[s].end; }
  bool Before(size_t a, size_t b) const {
    if (Ended(a) || Ended(b)) return Ended(b) && !Ended(a);
    return KeyedBefore(*stretches_[a].at, *stretches_[b].at);
  }
  // The winner below node (1 the root; from the stretch count up, leaves).
  size_t Play(size_t node) {
    if (node >= stretches_.size()) return node - stretches_.size();
    size_t a = Play(2 * node), b = Play(2 * node + 1);
    bool first = Before(a, b);
    loser_[node] = first ? b : a;
    return first ? a : b;
  }

  std::vector<Stretch> stretches_;
  std::vector<size_t> loser_;   // by inner node, 1 up
  size_t winner_ = 0;
};

}  // namespace

void RowCache::OrderFromParts() {
  // Each part lists its rows importance by importance, each stretch in
  // subject order: all stretches merged at once into the subject order. A
  // part's rows lie in memory in the order it lists them, so the merge reads
  // forward through each.
  std::vector<Tournament::Stretch> stretches;
  size_t total = 0;
  for (const auto& part : listed_) {
    total += part.size();
    for (size_t from = 0; from < part.size();) {
      LONG importance = part[from].row->Importance();
      size_t to = from + 1;
      while (to < part.size() && part[to].row->Importance() == importance) ++to;
      stretches.push_back({part.data() + from, part.data() + to});
      from = to;
    }
  }
  Tournament merge(std::move(stretches));
  bySubject_ = std::make_shared<std::vector<const TaskRow*>>();
  bySubject_->reserve(total);
  while (const TaskRow* row = merge.Next()) bySubject_->push_back(row);
  std::vector<std::vector<KeyedRow>>().swap(listed_);
  SplitByImportance();
}

void RowCache::MakeOrders() {
  if (listed_.empty()) {
    OrderAll(*rows_);
  } else {
    OrderFromParts();
  }
}

bool RowCache::Ordered(uint64_t generation) {
  if (generation != generation_) return false;
  if (!ordered_) {
    MakeOrders();
    ordered_ = true;
  }
  return true;
}

bool RowCache::SubjectOrder(uint64_t generation, RowOrder* rows) {
  std::lock_guard guard(lock_);
  if (!Ordered(generation)) return false;
  *rows = bySubject_;
  return true;
}

bool RowCache::SubjectOrderOf(uint64_t generation, LONG importance, RowOrder* rows) {
  std::lock_guard guard(lock_);
  if (!KnownImportance(importance) || !Ordered(generation)) return false;
  *rows = byImportance_[importance];
  return true;
}

}  // namespace pim
