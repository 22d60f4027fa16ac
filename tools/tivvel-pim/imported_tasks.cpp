#include "imported_tasks.h"
#include <ctime>
#include <set>
#include "kernel/utf.h"

namespace tool {

std::optional<DATE> LocalDayOf(long long unixSeconds) {
  std::time_t moment = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return std::nullopt;
  SYSTEMTIME t{};
  if (local.tm_year + 1900 < 100 || local.tm_year + 1900 > 9999) return std::nullopt;
  t.wYear = static_cast<WORD>(local.tm_year + 1900);
  t.wMonth = static_cast<WORD>(local.tm_mon + 1);
  t.wDay = static_cast<WORD>(local.tm_mday);
  DATE day;
  if (!SystemTimeToVariantTime(&t, &day) || day == NO_DATE) return std::nullopt;
  return day;
}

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
