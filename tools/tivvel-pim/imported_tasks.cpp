/*
 * Joins category names into the store's comma-separated text, replacing commas inside names first
 * so that duplicates are compared in their final spelling.
 */
#include "imported_tasks.h"
#include <set>
#include "kernel/utf.h"

namespace tool {

std::u16string CategoryList(const std::vector<std::string>& names) {
  std::string list;
  std::set<std::string> seen;
  for (std::string name : names) {
    for (char& c : name)
      if (c == ',') c = ' ';
    if (name.empty() || !seen.insert(name).second) continue;
    list += (list.empty() ? "" : ", ") + name;
  }
  return tivvel::kernel::FromUtf8(list);
}

}  // namespace tool
