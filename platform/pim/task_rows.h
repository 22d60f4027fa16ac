// Loaded tasks as immutable shared rows, the stuff collections are made of.
//
// RowCache::Load reads every task with one query. A task unchanged since the
// last load keeps its row object (and its sort key), so reloading after a
// change does little more than the query itself.
#pragma once
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include "pim/store.h"

namespace pim {

struct TaskRow {
  TaskRecord record;
  std::string subjectKey;   // SortKey(record.fields.subject)
};
using RowRef = std::shared_ptr<const TaskRow>;

RowRef MakeRow(TaskRecord record);

class RowCache {
 public:
  // Every task of the store, in oid order.
  HRESULT Load(Store& store, std::vector<RowRef>* rows);

 private:
  std::mutex lock_;
  std::unordered_map<LONG, RowRef> rows_;
};

}  // namespace pim
