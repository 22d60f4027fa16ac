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
// again.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include "pim/store.h"

namespace pim {

struct TaskRow {
  TaskRecord record;
  std::string subjectKey;   // SortKey(record.fields.subject)
};
using RowRef = std::shared_ptr<const TaskRow>;
// One load's rows, in oid order; holding it keeps every one of them alive,
// so collections can refer to its rows by plain pointers.
using Snapshot = std::shared_ptr<const std::vector<RowRef>>;

RowRef MakeRow(TaskRecord record);

// Ascending by subject key, ties by oid: the order of Sort("[Subject]").
bool SubjectBefore(const TaskRow* a, const TaskRow* b);

class RowCache {
 public:
  // Every task of the store; *generation names this load (the same as the
  // last one's when nothing was committed since). store is the same Store at
  // every call.
  HRESULT Load(Store& store, Snapshot* rows, uint64_t* generation);
  // The rows of load `generation` in subject order, when it is still the
  // last load (true); false when a later load replaced it. The pointers are
  // into that load's Snapshot.
  bool SubjectOrder(uint64_t generation, std::vector<const TaskRow*>* rows);

 private:
  std::mutex lock_;
  // What a load found: the rows in oid order, the rows that replace
  // earlier ones or are new (fresh), the earlier ones replaced or gone.
  struct Delta {
    std::vector<RowRef> rows, fresh;
    std::vector<const TaskRow*> dropped;
    int64_t lastChange = 0;   // the change log's sequence the rows include
  };
  HRESULT ReadAll(Store& store, Delta* delta);
  HRESULT ReadChanged(Store& store, Delta* delta);
  void Apply(Delta& delta);
  void OrderAll(const std::vector<RowRef>& rows);   // bySubject_ made from rows

  uint64_t generation_ = 0;
  Store::Stamp stamp_;        // the store's stamp before the last load
  bool complete_ = false;     // rows_ is what the store held at stamp_ and lastChange_
  int64_t lastChange_ = 0;
  Snapshot rows_ = std::make_shared<const std::vector<RowRef>>();   // the last load
  bool ordered_ = false;                  // bySubject_ is kept (once asked for)
  std::vector<const TaskRow*> bySubject_;   // rows_ in subject order (rows_ keeps them alive)
};

}  // namespace pim
