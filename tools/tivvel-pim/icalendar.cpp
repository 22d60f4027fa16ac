#include "icalendar.h"
#include <libical/ical.h>
#include <cstdlib>
#include <ctime>
#include <memory>
#include "kernel/utf.h"

namespace tool {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;

namespace {

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
struct PropertyFree {
  void operator()(icalproperty* p) const { icalproperty_free(p); }
};
using Property = std::unique_ptr<icalproperty, PropertyFree>;

icaltimetype DateOf(DATE day) {
  SYSTEMTIME t{};
  VariantTimeToSystemTime(day, &t);
  icaltimetype date = icaltime_null_date();
  date.year = t.wYear;
  date.month = t.wMonth;
  date.day = t.wDay;
  return date;
}

bool DayOf(const icaltimetype& time, DATE* day) {
  if (icaltime_is_null_time(time)) return false;
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(time.year);
  t.wMonth = static_cast<WORD>(time.month);
  t.wDay = static_cast<WORD>(time.day);
  return SystemTimeToVariantTime(&t, day) && *day != NO_DATE;
}

struct Frequency {
  icalrecurrencetype_frequency ical;
  LONG store;
};
constexpr Frequency kFrequencies[] = {{ICAL_DAILY_RECURRENCE, olRecursDaily},
                                      {ICAL_WEEKLY_RECURRENCE, olRecursWeekly},
                                      {ICAL_MONTHLY_RECURRENCE, olRecursMonthly},
                                      {ICAL_YEARLY_RECURRENCE, olRecursYearly}};

// Only the plain patterns the store knows: FREQ alone (INTERVAL=1 allowed).
bool RecurrenceOf(const icalrecurrencetype& rule, LONG* recurrence) {
  if (rule.interval > 1 || rule.count != 0 || !icaltime_is_null_time(rule.until)) return false;
  const short* parts[] = {rule.by_second, rule.by_minute,  rule.by_hour,  rule.by_day,    rule.by_month_day,
                          rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos};
  for (const short* part : parts)
    if (part[0] != ICAL_RECURRENCE_ARRAY_MAX) return false;
  for (const Frequency& f : kFrequencies)
    if (rule.freq == f.ical) {
      *recurrence = f.store;
      return true;
    }
  return false;
}

// Priority 1-4 high, 5 normal, 6-9 low, 0 (undefined) normal.
LONG ImportanceOf(int priority) {
  if (priority >= 1 && priority <= 4) return olImportanceHigh;
  if (priority >= 6) return olImportanceLow;
  return olImportanceNormal;
}

// The content lines of text, unfolded, each with the number of its first line.
struct Line {
  int number;
  std::string text;
};

std::vector<Line> Unfold(const std::string& text) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
      lines.back().text += line.substr(1);
    else if (!line.empty())
      lines.push_back({number, line});
    start = end + 1;
  }
  return lines;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

std::string Trimmed(std::string text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The value of a content line: what follows the first colon that is not
// inside a quoted parameter value.
std::string RawValue(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return line.substr(i + 1);
  }
  return "";
}

// A TEXT list value: split at unescaped commas, escapes undone.
std::vector<std::string> TextList(const std::string& value) {
  std::vector<std::string> items(1);
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      items.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (c == ',') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

// Reads one property line of a VTODO into task; false with *why when it is wrong.
bool ApplyProperty(const std::string& line, pim::TaskFields* task, std::vector<std::string>* categories,
                   std::string* why) {
  Property property(icalproperty_new_from_string(line.c_str()));
  if (!property || icalproperty_get_first_parameter(property.get(), ICAL_XLICERRORTYPE_PARAMETER)) {
    *why = "malformed property";
    return false;
  }
  icalproperty* p = property.get();
  switch (icalproperty_isa(p)) {
    case ICAL_SUMMARY_PROPERTY:
      task->subject = FromUtf8(icalproperty_get_summary(p) ? icalproperty_get_summary(p) : "");
      return true;
    case ICAL_DESCRIPTION_PROPERTY:
      task->note = FromUtf8(icalproperty_get_description(p) ? icalproperty_get_description(p) : "");
      return true;
    case ICAL_CATEGORIES_PROPERTY:
      // One line may list several (A,B); libical hands back only the first.
      for (const std::string& name : TextList(RawValue(line)))
        if (!Trimmed(name).empty()) categories->push_back(Trimmed(name));
      return true;
    case ICAL_PRIORITY_PROPERTY: {
      int priority = icalproperty_get_priority(p);
      if (priority < 0 || priority > 9) {
        *why = "PRIORITY must be 0 to 9";
        return false;
      }
      task->importance = ImportanceOf(priority);
      return true;
    }
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DUE_PROPERTY: {
      bool start = icalproperty_isa(p) == ICAL_DTSTART_PROPERTY;
      DATE day;
      if (!DayOf(start ? icalproperty_get_dtstart(p) : icalproperty_get_due(p), &day)) {
        *why = start ? "DTSTART is not a date" : "DUE is not a date";
        return false;
      }
      (start ? task->start : task->due) = day;
      return true;
    }
    case ICAL_STATUS_PROPERTY:
      if (icalproperty_get_status(p) == ICAL_STATUS_COMPLETED) task->complete = true;
      return true;
    case ICAL_COMPLETED_PROPERTY:
      task->complete = true;
      return true;
    case ICAL_RRULE_PROPERTY:
      if (!RecurrenceOf(icalproperty_get_rrule(p), &task->recurrence)) {
        *why = "only RRULE:FREQ=DAILY, WEEKLY, MONTHLY or YEARLY can be kept";
        return false;
      }
      return true;
    default:
      return true;   // UID, DTSTAMP and the rest say nothing the store keeps
  }
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

std::string ExportTasks(const std::vector<pim::TaskRecord>& tasks) {
  std::unique_ptr<icalcomponent, ComponentFree> calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Tivvel//tivvel-pim//EN"));
  icaltimetype now = icaltime_from_timet_with_zone(std::time(nullptr), 0, icaltimezone_get_utc_timezone());
  for (const pim::TaskRecord& task : tasks) {
    const pim::TaskFields& f = task.fields;
    icalcomponent* todo = icalcomponent_new_vtodo();
    std::string uid = "tivvel-task-" + std::to_string(task.oid);
    icalcomponent_add_property(todo, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(now));
    if (!f.subject.empty()) icalcomponent_add_property(todo, icalproperty_new_summary(ToUtf8(f.subject).c_str()));
    std::string categories = ToUtf8(f.categories);
    size_t start = 0;
    for (;;) {
      size_t comma = categories.find(',', start);
      std::string name = Trimmed(categories.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (!name.empty()) icalcomponent_add_property(todo, icalproperty_new_categories(name.c_str()));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    int priority = f.importance == olImportanceHigh ? 1 : f.importance == olImportanceLow ? 9 : 5;
    icalcomponent_add_property(todo, icalproperty_new_priority(priority));
    if (f.start != NO_DATE) icalcomponent_add_property(todo, icalproperty_new_dtstart(DateOf(f.start)));
    if (f.due != NO_DATE) icalcomponent_add_property(todo, icalproperty_new_due(DateOf(f.due)));
    icalcomponent_add_property(todo, icalproperty_new_status(f.complete ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    if (f.complete && task.completed != NO_DATE) {
      icaltimetype completed = DateOf(task.completed);
      completed.is_date = 0;
      completed.zone = icaltimezone_get_utc_timezone();
      icalcomponent_add_property(todo, icalproperty_new_completed(completed));
    }
    for (const Frequency& frequency : kFrequencies)
      if (f.recurrence == frequency.store) {
        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = frequency.ical;
        icalcomponent_add_property(todo, icalproperty_new_rrule(rule));
      }
    if (!f.note.empty()) icalcomponent_add_property(todo, icalproperty_new_description(ToUtf8(f.note).c_str()));
    icalcomponent_add_component(calendar.get(), todo);
  }
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string result = text ? text : "";
  std::free(text);
  return result;
}

bool ParseTasks(const std::string& text, std::vector<pim::TaskFields>* tasks, std::string* error) {
  std::vector<Line> lines = Unfold(text);
  auto fail = [&](int number, const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  if (lines.empty() || Upper(lines[0].text) != "BEGIN:VCALENDAR")
    return fail(lines.empty() ? 1 : lines[0].number, "an iCalendar file begins with BEGIN:VCALENDAR");
  std::vector<std::string> open;   // the components we are inside, outermost first
  pim::TaskFields task;
  std::vector<std::string> categories;
  bool ended = false;
  for (const Line& line : lines) {
    if (ended) return fail(line.number, "text after END:VCALENDAR");
    size_t colon = line.text.find(':');
    if (colon == std::string::npos || colon == 0) return fail(line.number, "not an iCalendar content line");
    std::string name = Upper(line.text.substr(0, colon));
    std::string value = Upper(line.text.substr(colon + 1));
    if (name == "BEGIN") {
      if (value.empty()) return fail(line.number, "BEGIN without a component name");
      if (value == "VTODO" && (open.size() != 1 || open[0] != "VCALENDAR"))
        return fail(line.number, "a VTODO belongs directly in the VCALENDAR");
      if (value == "VCALENDAR" && !open.empty()) return fail(line.number, "a VCALENDAR inside another component");
      open.push_back(value);
      if (value == "VTODO") {
        task = pim::TaskFields{};
        categories.clear();
      }
      continue;
    }
    if (name == "END") {
      if (open.empty() || open.back() != value)
        return fail(line.number, open.empty() ? "END without BEGIN" : "END:" + value + " where END:" + open.back() + " belongs");
      if (value == "VTODO") {
        task.categories = FromUtf8(Join(categories));
        tasks->push_back(task);
      }
      open.pop_back();
      ended = open.empty();
      continue;
    }
    if (open.empty()) return fail(line.number, "a property outside the VCALENDAR");
    if (open.size() == 2 && open[1] == "VTODO") {
      std::string why;
      if (!ApplyProperty(line.text, &task, &categories, &why)) return fail(line.number, why);
    }
  }
  if (!ended) return fail(lines.back().number, "END:" + open.back() + " is missing");
  return true;
}

}  // namespace tool
