// What an import read from another program's file: the tasks to store (all
// or none), and those left out or kept with a loss, counted by why.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>
#include "pim/store.h"

namespace tool {

struct ImportedTasks {
  // oid unused; completed is the day a complete task was done, NO_DATE when
  // the file does not say (the store then takes today). A task with a UID
  // updates the task of that UID, never doubles it.
  std::vector<pim::FullTask> tasks;
  int read = 0;
  std::map<std::string, int> skipped;  // why -> how many
  std::map<std::string, int> changed;  // kept without something: what -> how many
};

// The names of a category list: project, tags, contexts; each name once,
// commas (which part the store's list) made spaces.
std::u16string CategoryList(const std::vector<std::string>& names);

}  // namespace tool
