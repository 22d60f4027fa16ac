// Loaded tasks as immutable shared rows, the stuff collections are made of.
//
// RowCache::Load reads every task with one query the first time. After
// that it reads nothing when nothing was committed since the last load (the
// store's ChangeStamp is unchanged), and otherwise only the tasks that the
// store's change log names since then (every commit logs its records in the
// same transaction); it falls back to one query of every task when the log
// was pruned past what it read or names many tasks. A task unchanged since
// the last load keeps its row object (and its sort key). Each load has a
// generation number; SubjectOrder gives that load's rows in subject order,
// kept up to date across loads by placing only the rows that changed, so a
// list sorted by subject after every change does not sort the whole store
// again; the same order is kept for each importance on its own.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>
#include "pim/store.h"

namespace pim {

class TaskRow;

// A counted reference to a row; rows are shared by the loads they are in and
// by the tasks read from them. Counted inside the row: no block of its own.
class RowRef {
 public:
  RowRef() = default;
  explicit RowRef(const TaskRow* row);   // takes a new reference
  RowRef(const RowRef& other) : RowRef(other.row_) {}
  RowRef(RowRef&& other) noexcept : row_(std::exchange(other.row_, nullptr)) {}
  RowRef& operator=(RowRef other) noexcept {
    std::swap(row_, other.row_);
    return *this;
  }
  ~RowRef();

  const TaskRow* get() const { return row_; }
  const TaskRow& operator*() const { return *row_; }
  const TaskRow* operator->() const { return row_; }
  explicit operator bool() const { return row_ != nullptr; }

 private:
  const TaskRow* row_ = nullptr;
};

// The numbers of a task, as a row or an edited record holds them.
struct TaskNumbers {
  LONG oid;
  LONG importance;
  bool complete;
  DATE start, due, completed;
  LONG recurrence;
};
TaskNumbers NumbersOf(const TaskRecord& record);

// One text of a row. Most tasks' texts have no unit above 255, and such a
// row keeps them one byte a unit (Latin-1); a row with any other unit keeps
// all of its texts in UTF-16.
class RowText {
 public:
  RowText(const void* data, uint32_t size, bool narrow) : data_(data), size_(size), narrow_(narrow) {}
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Its units as UTF-16 into out (size() of them).
  void CopyTo(char16_t* out) const;
  std::u16string Wide() const;
  // The text as UTF-16: the row's own units, or widened into *buffer.
  std::u16string_view View(std::u16string* buffer) const;
  bool operator==(std::u16string_view other) const;

 private:
  const void* data_;
  uint32_t size_;
  bool narrow_;
};

// One loaded task in one block: its numbers, then its texts (subject,
// categories and note, one byte or two a unit, then the rule and the
// subject's sort key) right after them, and the count of its references.
// Dates are whole days and importance and recurrence small numbers, so the
// numbers are kept narrow; a row with one that does not fit (a file another
// program wrote) keeps them all whole after its texts. Immutable once made.
class TaskRow {
 public:
  static RowRef Make(const Store::TaskView& task, std::string_view subjectKey);
  // The same in place: the form a row of task takes (its size in bytes),
  // and the row made in that many bytes at `at` (8-byte aligned), with no
  // reference counted.
  struct Form {
    size_t bytes;
    bool narrow, wide;
  };
  static Form FormOf(const Store::TaskView& task, std::string_view subjectKey);
  static const TaskRow* MakeAt(void* at, const Form& form, const Store::TaskView& task, std::string_view subjectKey);
  // A copy of this row in a block of its own.
  RowRef Copy() const;

  LONG Oid() const { return oid_; }
  LONG Importance() const { return wide_ ? Wide().importance : importance_; }
  TaskNumbers Numbers() const {
    if (wide_) return Wide();
    return {oid_, importance_, complete_, DATE(start_), DATE(due_), DATE(completed_), recurrence_};
  }
  RowText Subject() const { return Text(0, subjectLength_); }
  RowText Categories() const { return Text(subjectLength_, categoriesLength_); }
  RowText Note() const { return Text(subjectLength_ + categoriesLength_, noteLength_); }
  std::string_view Rule() const { return {Bytes(), ruleLength_}; }
  std::string_view SubjectKey() const { return {Bytes() + ruleLength_, keyLength_}; }
  TaskRecord Record() const;   // a copy to edit

  TaskRow(const TaskRow&) = delete;
  TaskRow& operator=(const TaskRow&) = delete;

 private:
  friend class RowRef;
  TaskRow() = default;
  const char* Texts() const { return reinterpret_cast<const char*>(this + 1); }
  size_t UnitBytes() const { return narrow_ ? 1 : sizeof(char16_t); }
  RowText Text(size_t from, uint32_t length) const { return {Texts() + from * UnitBytes(), length, narrow_}; }
  const char* Bytes() const { return Texts() + (subjectLength_ + categoriesLength_ + noteLength_) * UnitBytes(); }
  const char* WideAt() const { return Bytes() + ruleLength_ + keyLength_; }
  size_t Size() const;   // in bytes, as its Form had it
  TaskNumbers Wide() const;

  mutable std::atomic<uint32_t> references_{0};
  LONG oid_ = 0;
  int32_t start_ = 0, due_ = 0, completed_ = 0;
  int8_t importance_ = 0, recurrence_ = 0;
  bool complete_ = false;
  bool narrow_ = false;   // the texts are one byte a unit
  bool wide_ = false;     // the numbers are kept whole after the texts
  uint32_t subjectLength_ = 0, categoriesLength_ = 0, noteLength_ = 0, ruleLength_ = 0, keyLength_ = 0;
};

// One load's rows, in oid order; holding it keeps every one of them alive,
// so collections can refer to its rows by plain pointers.
using Snapshot = std::shared_ptr<const std::vector<RowRef>>;

// The fields of record as a view (its texts point into record).
Store::TaskView ViewOf(const TaskRecord& record);
RowRef MakeRow(const TaskRecord& record);

// Some of one load's rows in an order; shared, and never changed once given
// out (the cache changes an order of its own only while it alone holds it).
using RowOrder = std::shared_ptr<const std::vector<const TaskRow*>>;

// Ascending by subject key, ties by oid: the order of Sort("[Subject]").
bool SubjectBefore(const TaskRow* a, const TaskRow* b);
// A row beside the first sixteen bytes of its sort key, padded with zeros
// (which never orders a key after one it sorts before): sorting and merging
// by SubjectBefore settles most comparisons on them without reaching into
// two rows.
struct KeyedRow {
  uint64_t first, second;
  const TaskRow* row;
};
KeyedRow Keyed(const TaskRow* row);
bool KeyedBefore(const KeyedRow& a, const KeyedRow& b);   // SubjectBefore

class RowCache {
 public:
  // Every task of the store; *generation names this load (the same as the
  // last one's when nothing was committed since). store is the same Store at
  // every call.
  HRESULT Load(Store& store, Snapshot* rows, uint64_t* generation);
  // The rows of load `generation` in subject order, when it is still the
  // last load (true); false when a later load replaced it. The pointers are
  // into that load's Snapshot.
  bool SubjectOrder(uint64_t generation, RowOrder* rows);
  // The same for the rows of one importance (low, normal or high) alone, in
  // subject order: what restricting the subject order to it gives.
  bool SubjectOrderOf(uint64_t generation, LONG importance, RowOrder* rows);

 private:
  std::mutex lock_;
  // What a load found: the rows in oid order, the rows that replace
  // earlier ones or are new (fresh), the earlier ones replaced or gone.
  // A few changes leave rows empty: they are made in the last load's place.
  struct Delta {
    std::vector<const TaskRow*> rows;   // in oid order: fresh ones and rows of the last load
    std::vector<RowRef> fresh;          // in oid order
    std::vector<const TaskRow*> dropped;
    bool inPlace = false;     // rows is empty; fresh and dropped change the last load
    int64_t lastChange = 0;   // the change log's sequence the rows include
    // A first load read in parts: each part's rows by importance (high
    // first), then by SubjectBefore.
    std::vector<std::vector<KeyedRow>> listed;
  };
  HRESULT ReadAll(Store& store, Delta* delta);
  HRESULT ReadChanged(Store& store, Delta* delta);
  void Apply(Delta& delta);
  void OrderAll(const std::vector<RowRef>& rows);   // bySubject_ and byImportance_ made from rows
  void OrderFromParts();       // the same from listed_, by merging
  void SplitByImportance();    // byImportance_ made from bySubject_
  void MakeOrders();       // from listed_ when they are the last load's, else from rows_
  bool Ordered(uint64_t generation);

  uint64_t generation_ = 0;
  Store::Stamp stamp_;        // the store's stamp before the last load
  bool complete_ = false;     // rows_ is what the store held at stamp_ and lastChange_
  int64_t lastChange_ = 0;
  // The last load. Never made const itself: Apply takes its references
  // over when nothing else holds it.
  Snapshot rows_ = std::make_shared<std::vector<RowRef>>();
  using Order = std::shared_ptr<std::vector<const TaskRow*>>;
  bool ordered_ = false;   // bySubject_ is kept (once asked for)
  Order bySubject_;        // rows_ in subject order (rows_ keeps them alive)
  std::vector<std::vector<KeyedRow>> listed_;   // the last load's, until ordered (Delta::listed)
  Order byImportance_[olImportanceHigh + 1];   // bySubject_ split by importance
};

}  // namespace pim
