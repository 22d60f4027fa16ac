// Loaded tasks as immutable shared rows, the stuff collections are made of.
//
// RowCache::Load reads every task with one query, or none when nothing was
// committed since the last load (the store's ChangeStamp is unchanged): then
// the last load's rows are still exactly what is stored. A task unchanged
// since the last load keeps its row object (and its sort key), so reloading
// after a change does little more than the query itself. Each load has a generation
// number; SubjectOrder gives that load's rows in subject order, kept up to
// date across loads by placing only the rows that changed, so a list sorted
// by subject after every change does not sort the whole store again.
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

RowRef MakeRow(TaskRecord record);

// Ascending by subject key, ties by oid: the order of Sort("[Subject]").
bool SubjectBefore(const RowRef& a, const RowRef& b);

class RowCache {
 public:
  // Every task of the store, in oid order; *generation names this load (the
  // same as the last one's when nothing was committed since). store is the
  // same Store at every call.
  HRESULT Load(Store& store, std::vector<RowRef>* rows, uint64_t* generation);
  // The rows of load `generation` in subject order, when it is still the
  // last load (true); false when a later load replaced it.
  bool SubjectOrder(uint64_t generation, std::vector<RowRef>* rows);

 private:
  std::mutex lock_;
  uint64_t generation_ = 0;
  Store::Stamp stamp_;        // the store's stamp before the last load
  bool stampValid_ = false;   // stamp_ describes rows_
  std::vector<RowRef> rows_;        // the last load, in oid order
  bool ordered_ = false;            // bySubject_ is kept (once asked for)
  std::vector<RowRef> bySubject_;   // rows_ in subject order
};

}  // namespace pim
