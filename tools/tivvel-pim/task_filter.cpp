#include "task_filter.h"
#include <algorithm>
#include "pim/collation.h"

namespace tool {

namespace {

// Upper-cased as the program's filters compare text: unit by unit, with the
// device's own case mapping.
std::u16string Upper(std::u16string text) {
  _wcsupr(text.data());
  return text;
}

// The program parts a category list at commas and drops the spaces that
// follow a comma, so "Home, Work" names "Home" and "Work" but " Home" keeps
// its space.
bool HasCategory(const std::u16string& list, const std::u16string& name) {
  if (name.empty()) return list.empty();
  std::u16string wanted = Upper(name);
  size_t start = 0;
  for (bool first = true;; first = false) {
    if (!first)
      while (start < list.size() && list[start] == u' ') ++start;
    size_t comma = list.find(u',', start);
    std::u16string one = list.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
    if (Upper(one) == wanted) return true;
    if (comma == std::u16string::npos) return false;
    start = comma + 1;
  }
}

}  // namespace

bool Matches(const TaskFilter& filter, const pim::TaskRecord& task, DATE today) {
  const pim::TaskFields& f = task.fields;
  if (filter.pending && f.complete) return false;
  if (filter.completed && !f.complete) return false;
  if (filter.overdue && (f.complete || f.due == NO_DATE || f.due >= today)) return false;
  if (filter.dueBefore && (f.due == NO_DATE || f.due >= *filter.dueBefore)) return false;
  if (filter.category && !HasCategory(f.categories, *filter.category)) return false;
  if (!filter.text.empty() && !wcsstr(Upper(f.subject).c_str(), Upper(filter.text).c_str())) return false;
  return true;
}

void SortAsTheList(std::vector<pim::FullTask>* tasks) {
  std::vector<std::pair<std::string, pim::FullTask>> keyed;
  keyed.reserve(tasks->size());
  for (pim::FullTask& task : *tasks) keyed.emplace_back(pim::SortKey(task.record.fields.subject), std::move(task));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    const pim::TaskRecord &x = a.second.record, &y = b.second.record;
    if (x.fields.importance != y.fields.importance) return x.fields.importance > y.fields.importance;
    if (int order = a.first.compare(b.first)) return order < 0;
    return x.oid < y.oid;
  });
  for (size_t i = 0; i < keyed.size(); ++i) (*tasks)[i] = std::move(keyed[i].second);
}

}  // namespace tool
