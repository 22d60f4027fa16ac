#include "icalendar.h"
#include <libical/ical.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>
#include "content_lines.h"
#include "kernel/utf.h"
#include "pim/recurrence.h"

namespace tool {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;

namespace {

// A property holding a value written as text. libical makes no DATE of a
// year after 3000 (icalvalue_new_date gives 00000000T000000), but reads and
// writes one it parsed; the store keeps days up to 9999.
icalproperty* PropertyWith(icalproperty_kind kind, icalvalue_kind valueKind, const char* text) {
  icalproperty* property = icalproperty_new(kind);
  icalproperty_set_value(property, icalvalue_new_from_string(valueKind, text));
  return property;
}

// DTSTART or DUE as a DATE value.
icalproperty* DayProperty(icalproperty_kind kind, DATE day) {
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(day, &t)) return nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%04u%02u%02u", t.wYear, t.wMonth, t.wDay);
  return PropertyWith(kind, ICAL_DATE_VALUE, text);
}

// COMPLETED, a UTC date-time: the store keeps only the local day, so the
// moment that day began here, which a reader in this zone puts on that day.
icalproperty* CompletedProperty(DATE day) {
  SYSTEMTIME t{};
  if (!VariantTimeToSystemTime(day, &t)) return nullptr;
  std::tm local{};
  local.tm_year = t.wYear - 1900;
  local.tm_mon = t.wMonth - 1;
  local.tm_mday = t.wDay;
  local.tm_isdst = -1;
  std::time_t moment = std::mktime(&local);
  std::tm utc{};
  if (moment == -1 || !gmtime_r(&moment, &utc)) return nullptr;
  char text[80];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec);
  return PropertyWith(ICAL_COMPLETED_PROPERTY, ICAL_DATETIME_VALUE, text);
}

// The day a DATE or DATE-TIME names: a UTC time falls on its local day here
// (TZ applies); a floating time, or one with a TZID, on the day it reads.
bool DayOf(const icaltimetype& time, DATE* day) {
  if (icaltime_is_null_time(time)) return false;
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(time.year);
  t.wMonth = static_cast<WORD>(time.month);
  t.wDay = static_cast<WORD>(time.day);
  if (!time.is_date && icaltime_is_utc(time)) {
    std::tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    std::time_t moment = timegm(&fields);
    std::tm local{};
    if (!localtime_r(&moment, &local) || local.tm_year + 1900 > 9999) return false;
    t.wYear = static_cast<WORD>(local.tm_year + 1900);
    t.wMonth = static_cast<WORD>(local.tm_mon + 1);
    t.wDay = static_cast<WORD>(local.tm_mday);
  }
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

// A rule that one of the store's periods says alone: FREQ (INTERVAL=1 allowed).
bool PlainRecurrence(const icalrecurrencetype& rule, LONG* recurrence) {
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

// The names of the store's category text ("Home, Finance"): plain commas
// part them, with no escapes.
std::vector<std::string> CategoryNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string name = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!name.empty()) names.push_back(name);
    if (comma == std::string::npos) return names;
    start = comma + 1;
  }
}

// Seconds since 1970 of a DATE-TIME; a floating one is taken as UTC.
bool InstantOf(const icaltimetype& time, int64_t* seconds) {
  if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time)) return false;
  *seconds = static_cast<int64_t>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone()));
  return true;
}

// Reads one property line of a VTODO into full; false with *why when it is wrong.
bool ApplyProperty(const std::string& line, pim::FullTask* full, std::vector<std::string>* categories,
                   std::string* why) {
  pim::TaskFields* task = &full->record.fields;
  pim::TaskInterchange& interchange = full->interchange;
  Property property = ParseProperty(line);
  if (!property) {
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
    case ICAL_COMPLETED_PROPERTY: {
      task->complete = true;
      DATE day;
      if (DayOf(icalproperty_get_completed(p), &day)) full->record.completed = day;
      return true;
    }
    case ICAL_RRULE_PROPERTY: {
      task->rule.clear();
      if (PlainRecurrence(icalproperty_get_rrule(p), &task->recurrence)) return true;
      // Any other rule is kept whole, the store's period its frequency's.
      std::string rule(RawValue(line));
      if (!pim::RuleRecurrence(rule, &task->recurrence)) {
        *why = "RRULE is not a recurrence rule";
        return false;
      }
      task->rule = rule;
      return true;
    }
    case ICAL_UID_PROPERTY:
      interchange.uid = icalproperty_get_uid(p) ? icalproperty_get_uid(p) : "";
      return true;
    case ICAL_CREATED_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY: {
      bool created = icalproperty_isa(p) == ICAL_CREATED_PROPERTY;
      if (!InstantOf(created ? icalproperty_get_created(p) : icalproperty_get_lastmodified(p),
                     created ? &interchange.created : &interchange.modified)) {
        *why = created ? "CREATED is not a date-time" : "LAST-MODIFIED is not a date-time";
        return false;
      }
      return true;
    }
    case ICAL_SEQUENCE_PROPERTY:
      if (icalproperty_get_sequence(p) < 0) {
        *why = "SEQUENCE must not be negative";
        return false;
      }
      interchange.sequence = icalproperty_get_sequence(p);
      return true;
    default:
      return true;   // DTSTAMP and the rest say nothing the store keeps
  }
}

// Appends property as libical writes it (folded, each line ended by CRLF),
// and frees it; null appends nothing.
void Append(std::string* text, icalproperty* property) {
  Property owned(property);
  if (!property) return;
  char* line = icalproperty_as_ical_string_r(property);
  if (line) *text += line;
  std::free(line);
}

std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The name of a content line, upper case: what comes before its first ';' or ':'.
std::string NameOf(const std::string& line) { return Upper(line.substr(0, line.find_first_of(";:"))); }

// The properties the store owns: their lines come from the store's fields.
// A VTODO's own line of one of them is kept too (its parameters, a time of
// day, PRIORITY 3 where the store says high), and written back in place of
// the store's while it still says what the field says.
// In the order export writes them.
constexpr const char* kOwned[] = {"SUMMARY", "CATEGORIES", "PRIORITY", "DTSTART",    "DUE",
                                  "STATUS",  "COMPLETED",  "RRULE",    "DESCRIPTION"};
// Made anew at every export, never kept.
constexpr const char* kStamps[] = {"UID", "DTSTAMP", "CREATED", "LAST-MODIFIED", "SEQUENCE"};

bool IsOneOf(const std::string& name, const auto& names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Whether the kept lines of an owned property still say what the task says.
bool StillSays(const std::vector<std::string>& lines, const std::string& name, const pim::TaskRecord& task) {
  pim::FullTask read;
  std::vector<std::string> categories;
  std::string why;
  for (const std::string& line : lines)
    if (!ApplyProperty(line, &read, &categories, &why)) return false;
  const pim::TaskFields& kept = read.record.fields;
  const pim::TaskFields& f = task.fields;
  if (name == "SUMMARY") return kept.subject == f.subject;
  if (name == "DESCRIPTION") return kept.note == f.note;
  if (name == "CATEGORIES") return FromUtf8(Join(categories)) == FromUtf8(Join(CategoryNames(ToUtf8(f.categories))));
  if (name == "PRIORITY") return kept.importance == f.importance;
  if (name == "DTSTART") return kept.start == f.start;
  if (name == "DUE") return kept.due == f.due;
  if (name == "STATUS") return kept.complete == f.complete;
  if (name == "COMPLETED") return f.complete && read.record.completed == task.completed;
  if (name == "RRULE") return kept.recurrence == f.recurrence && kept.rule == f.rule;
  return false;
}

// The lines of kept text, each without its CRLF.
std::vector<std::string> KeptLines(const std::string& kept) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < kept.size();) {
    size_t end = kept.find("\r\n", at);
    if (end == std::string::npos) end = kept.size();
    lines.push_back(kept.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The store's own lines for an owned property of task ("" for none).
std::string StoreForm(const std::string& name, const pim::TaskRecord& task) {
  const pim::TaskFields& f = task.fields;
  std::string text;
  if (name == "SUMMARY") {
    if (!f.subject.empty()) Append(&text, icalproperty_new_summary(ToUtf8(f.subject).c_str()));
  } else if (name == "CATEGORIES") {
    // One line for all names, each escaped as TEXT: libical writes a list
    // with its semicolons bare, and readers such as todoman take only the
    // first of several CATEGORIES lines.
    std::string names;
    for (const std::string& category : CategoryNames(ToUtf8(f.categories)))
      names += (names.empty() ? "" : ",") + EscapedText(category);
    if (!names.empty()) text += Folded("CATEGORIES:" + names);
  } else if (name == "PRIORITY") {
    int priority = f.importance == olImportanceHigh ? 1 : f.importance == olImportanceLow ? 9 : 5;
    Append(&text, icalproperty_new_priority(priority));
  } else if (name == "DTSTART") {
    if (f.start != NO_DATE) Append(&text, DayProperty(ICAL_DTSTART_PROPERTY, f.start));
  } else if (name == "DUE") {
    if (f.due != NO_DATE) Append(&text, DayProperty(ICAL_DUE_PROPERTY, f.due));
  } else if (name == "STATUS") {
    Append(&text, icalproperty_new_status(f.complete ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
  } else if (name == "COMPLETED") {
    if (f.complete && task.completed != NO_DATE) Append(&text, CompletedProperty(task.completed));
  } else if (name == "RRULE") {
    if (!f.rule.empty()) {
      text += Folded("RRULE:" + f.rule);
    } else {
      for (const Frequency& frequency : kFrequencies)
        if (f.recurrence == frequency.store) {
          icalrecurrencetype rule;
          icalrecurrencetype_clear(&rule);
          rule.freq = frequency.ical;
          Append(&text, icalproperty_new_rrule(rule));
        }
    }
  } else if (name == "DESCRIPTION") {
    if (!f.note.empty()) Append(&text, icalproperty_new_description(ToUtf8(f.note).c_str()));
  }
  return text;
}

// Leaves out of a VTODO's kept lines the owned properties written just as
// the store writes them: only the forms of their own are worth keeping.
void DropStoreForms(pim::FullTask* task) {
  std::map<std::string, std::string> forms;   // each owned property's top-level lines, as written
  int depth = 0;
  std::vector<std::string> lines = KeptLines(task->interchange.kept);
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    if (depth == 0 && IsOneOf(name, kOwned)) forms[name] += Folded(line);
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  std::string kept;
  depth = 0;
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    bool same = depth == 0 && IsOneOf(name, kOwned) && forms[name] == StoreForm(name, task->record);
    if (!same) kept += line + "\r\n";
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  task->interchange.kept = std::move(kept);
}


// Adds task, or replaces the one before it of the same UID: the later of
// two VTODOs of one UID says what the task is.
void AddOrReplace(std::vector<pim::FullTask>* tasks, const pim::FullTask& task) {
  if (!task.interchange.uid.empty())
    for (pim::FullTask& earlier : *tasks)
      if (earlier.interchange.uid == task.interchange.uid) {
        earlier = task;
        return;
      }
  tasks->push_back(task);
}

// The VTIMEZONEs a task's lines name by TZID, by name: kept with the task
// (a time of day in a zone comes back as it was written) and written once
// each, at the calendar's level, where RFC 5545 wants them.
using Zones = std::map<std::string, std::string>;

// The VTODO of a task, and after it the VTODOs of its occurrences that
// another program changed; the zones it keeps go into *zones.
std::string ExportTask(const pim::FullTask& full, Zones* zones) {
  const pim::TaskRecord& task = full.record;
  const pim::TaskInterchange& interchange = full.interchange;
  auto utc = [](int64_t seconds) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, icaltimezone_get_utc_timezone());
  };
  std::vector<std::string> foreign;   // what the store does not model, in the VTODO's order
  std::map<std::string, std::vector<std::string>> ownedLines;
  int depth = 0;
  // A kept VTIMEZONE or VTODO being read (kind), its text and its TZID; the
  // VTODOs of changed occurrences, read.
  std::string kind, component, zoneId, instances;
  for (const std::string& line : KeptLines(interchange.kept)) {
    std::string name = NameOf(line);
    if (depth == 0 && (Upper(line) == "BEGIN:VTIMEZONE" || Upper(line) == "BEGIN:VTODO")) kind = Upper(line).substr(6);
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
    if (!kind.empty()) {
      component += line + "\r\n";
      if (kind == "VTIMEZONE" && depth == 1 && name == "TZID") zoneId = std::string(RawValue(line));
      if (depth == 0) {
        if (kind == "VTIMEZONE") zones->emplace(zoneId, component);
        else instances += component;
        kind.clear();
        component.clear();
        zoneId.clear();
      }
      continue;
    }
    if (depth == 0 && IsOneOf(name, kOwned)) ownedLines[name].push_back(line);
    else foreign.push_back(line);
  }
  std::string text = "BEGIN:VTODO\r\n";
  Append(&text, icalproperty_new_uid(interchange.uid.c_str()));
  // Without a METHOD, DTSTAMP is when the task last changed in the store.
  Append(&text, icalproperty_new_dtstamp(utc(interchange.modified)));
  Append(&text, icalproperty_new_created(utc(interchange.created)));
  Append(&text, icalproperty_new_lastmodified(utc(interchange.modified)));
  Append(&text, icalproperty_new_sequence(static_cast<int>(interchange.sequence)));
  for (const char* name : kOwned) {
    auto kept = ownedLines.find(name);
    if (kept != ownedLines.end() && StillSays(kept->second, name, task)) {
      for (const std::string& line : kept->second) text += Folded(line);
    } else {
      text += StoreForm(name, task);
    }
  }
  for (const std::string& line : foreign) text += Folded(line);
  text += "END:VTODO\r\n";
  for (const std::string& line : KeptLines(instances)) text += Folded(line);
  return text;
}

}  // namespace

std::string ExportTasks(const std::vector<pim::FullTask>& tasks) {
  std::string text = "BEGIN:VCALENDAR\r\n";
  Append(&text, icalproperty_new_version("2.0"));
  Append(&text, icalproperty_new_prodid("-//Tivvel//tivvel-pim//EN"));
  Zones zones;
  std::string todos;
  for (const pim::FullTask& task : tasks) todos += ExportTask(task, &zones);
  for (const auto& [id, zone] : zones)
    for (const std::string& line : KeptLines(zone)) text += Folded(line);
  return text + todos + "END:VCALENDAR\r\n";
}

bool ParseTasks(const std::string& text, std::vector<pim::FullTask>* tasks, std::string* error) {
  std::string_view body = text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);   // a UTF-8 byte-order mark, as some programs write
  std::vector<ContentLine> lines = Unfold(body);
  auto fail = [&](int number, const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  if (lines.empty() || Upper(lines[0].text) != "BEGIN:VCALENDAR")
    return fail(lines.empty() ? 1 : lines[0].number, "an iCalendar file begins with BEGIN:VCALENDAR");
  std::vector<std::string> open;   // the components we are inside, outermost first
  pim::FullTask task;
  std::vector<std::string> categories;
  Zones zones;                // the calendar's VTIMEZONEs, by TZID
  std::string zone, zoneId;   // the one being read
  // A VTODO with a RECURRENCE-ID changes one occurrence of the task of its
  // UID: it is kept whole with that task (or, without one, is a task).
  struct Instance {
    std::string text;
    pim::FullTask task;
  };
  std::vector<Instance> instances;
  std::string whole;          // the VTODO being read, every line of it
  bool instance = false;
  bool ended = false;
  for (const ContentLine& line : lines) {
    if (ended) return fail(line.number, "text after END:VCALENDAR");
    size_t colon = line.text.find(':');
    if (colon == std::string::npos || colon == 0) return fail(line.number, "not an iCalendar content line");
    std::string name = Upper(line.text.substr(0, colon));
    std::string value = name == "BEGIN" || name == "END" ? Upper(line.text.substr(colon + 1)) : "";
    // Inside a VTODO, every line but the stamps made anew at export is kept:
    // the components in it (a VALARM) whole, and the properties, which the
    // store may model too (see kOwned).
    bool inTodo = open.size() >= 2 && open[1] == "VTODO";
    if ((open.size() >= 2 && open[1] == "VTIMEZONE") || (open.size() == 1 && name == "BEGIN" && value == "VTIMEZONE")) {
      zone += line.text + "\r\n";
      if (open.size() == 2 && name == "TZID") zoneId = std::string(RawValue(line.text));
      if (open.size() == 2 && name == "END" && value == "VTIMEZONE") {
        zones.emplace(zoneId, zone);
        zone.clear();
        zoneId.clear();
      }
    }
    if (inTodo || (open.size() == 1 && name == "BEGIN" && value == "VTODO")) whole += line.text + "\r\n";
    if (open.size() == 2 && inTodo && NameOf(line.text) == "RECURRENCE-ID") instance = true;
    bool nested = open.size() > 2 || (inTodo && name == "BEGIN");
    if (inTodo && (nested || (name != "END" && !IsOneOf(NameOf(line.text), kStamps)))) task.interchange.kept += line.text + "\r\n";
    if (name == "BEGIN") {
      if (value.empty()) return fail(line.number, "BEGIN without a component name");
      if (value == "VTODO" && (open.size() != 1 || open[0] != "VCALENDAR"))
        return fail(line.number, "a VTODO belongs directly in the VCALENDAR");
      if (value == "VCALENDAR" && !open.empty()) return fail(line.number, "a VCALENDAR inside another component");
      open.push_back(value);
      if (value == "VTODO") {
        task = pim::FullTask{};
        categories.clear();
        instance = false;
      }
      continue;
    }
    if (name == "END") {
      if (open.empty() || open.back() != value)
        return fail(line.number, open.empty() ? "END without BEGIN" : "END:" + value + " where END:" + open.back() + " belongs");
      if (value == "VTODO") {
        task.record.fields.categories = FromUtf8(Join(categories));
        DropStoreForms(&task);
        if (instance) instances.push_back({whole, task});
        else AddOrReplace(tasks, task);
        whole.clear();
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
  for (const Instance& each : instances) {
    auto master = std::find_if(tasks->begin(), tasks->end(),
                               [&](const pim::FullTask& t) { return t.interchange.uid == each.task.interchange.uid; });
    if (master == tasks->end() || each.task.interchange.uid.empty()) AddOrReplace(tasks, each.task);
    else master->interchange.kept += each.text;
  }
  // Each task keeps the zones its lines name.
  for (pim::FullTask& each : *tasks) {
    std::string& kept = each.interchange.kept;
    std::string named = Upper(kept);
    for (const auto& [id, text] : zones) {
      std::string param = Upper(";TZID=" + id), quoted = Upper(";TZID=\"" + id + "\"");
      bool uses = false;
      for (size_t at = named.find(param); !uses && at != std::string::npos; at = named.find(param, at + 1)) {
        char after = at + param.size() < named.size() ? named[at + param.size()] : '\0';
        uses = after == ':' || after == ';';
      }
      if (uses || named.find(quoted) != std::string::npos) kept += text;
    }
  }
  return true;
}

}  // namespace tool
