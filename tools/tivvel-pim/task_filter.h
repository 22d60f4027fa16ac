// Which tasks "tasks list" prints, and in what order: the order of the
// program's own list.
#pragma once
#include <optional>
#include <string>
#include <vector>
#include "pim/store.h"

namespace tool {

// Every test that is set must pass (they combine with AND); none set passes
// every task.
struct TaskFilter {
  bool pending = false;                    // not complete
  bool completed = false;                  // complete
  bool overdue = false;                    // not complete and due before today
  std::optional<DATE> dueBefore;           // has a due date before this day
  std::optional<std::u16string> category;  // a whole name of its list, case ignored; "" for none
  std::u16string text;                     // occurs in the subject, case ignored
};

bool Matches(const TaskFilter& filter, const pim::TaskRecord& task, DATE today);

// High importance first, then normal, then low; within each by subject as
// the store's collation orders it, ties by oid.
void SortAsTheList(std::vector<pim::FullTask>* tasks);

}  // namespace tool
