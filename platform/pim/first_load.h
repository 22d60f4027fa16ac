// The first load of a large store: nothing loaded before can be kept, so the
// tasks are read in ranges of oids, each on a connection and thread of its
// own that also makes its rows (their sort keys are most of a row's cost),
// rather than by one reader that feeds the row makers and so sets the pace.
// In a store much larger than the processor's caches, each part's rows are
// then laid out anew in the order a list walks them (by importance, then
// subject), so that a walk reads memory forward.
#pragma once
#include <cstdint>
#include <vector>
#include "pim/task_rows.h"

namespace pim {

// From about this many tasks their rows (some 150 bytes each) outgrow the
// last-level cache of most processors: a store with oids spanning at least
// that many has its rows laid out anew.
constexpr int64_t kLayOutFrom = 250000;

// Every task's row, in oid order, and in *listed each part's rows in the
// order lists walk them: by importance, high first, then by SubjectBefore
// (in a laid-out store, also the order of each part's rows in memory).
// E_NOTIMPL, with nothing read, when the store is too small for two parts or
// the machine has a single processor; any other failure leaves *rows empty
// too (the caller then reads the usual way).
HRESULT LoadInRanges(Store& store, std::vector<RowRef>* rows, std::vector<std::vector<KeyedRow>>* listed,
                     int64_t layOutFrom = kLayOutFrom);

}  // namespace pim
