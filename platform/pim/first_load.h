// The first load of a large store: nothing loaded before can be kept, so the
// tasks are read in ranges of oids, each on a connection and thread of its
// own that also makes its rows (their sort keys are most of a row's cost),
// rather than by one reader that feeds the row makers and so sets the pace.
#pragma once
#include <vector>
#include "pim/task_rows.h"

namespace pim {

// Every task's row, in oid order. E_NOTIMPL, with nothing read, when the
// store is too small for two parts or the machine has a single processor; any
// other failure leaves *rows empty too (the caller then reads the usual way).
HRESULT LoadInRanges(Store& store, std::vector<RowRef>* rows);

}  // namespace pim
