/*
 * Turns content lines of a VTODO into the store's task fields and the fields back into lines,
 * going through libical for most values and working on the raw text where libical would lose
 * something. ApplyProperty reads one line into a FullTask; a caller feeds it a task's lines one
 * after another and gathers the category names beside it. StillSays runs the same reader over kept
 * lines into an empty task and compares one field, which tells whether those lines still hold.
 * StoreForm writes a field afresh, handing most properties to Append, which also frees them. Days,
 * importance and recurrence are coarser in the store than in iCalendar, so the helpers for them
 * map many values to one.
 */
#include "pim/task_properties.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "pim/content_lines.h"
#include "pim/local_day.h"
#include "kernel/utf.h"
#include "pim/recurrence.h"

namespace pim {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;

namespace {

// A property holding a value written as text. libical makes no DATE of a
// year after 3000 (icalvalue_new_date gives 00000000T000000), but reads and
// writes one it parsed; the store keeps days up to 9999.
icalproperty* PropertyWith(icalproperty_kind kind, icalvalue_kind valueKind, const char* text) {
  icalproperty* property = icalproperty_new(kind);
  // The property takes over the value here, so freeing the property, as Append does, frees both.
  icalproperty_set_value(property, icalvalue_new_from_string(valueKind, text));
  return property;
}

// DTSTART or DUE as a DATE value.
icalproperty* DayProperty(icalproperty_kind kind, DATE day) {
  SYSTEMTIME t{};
  // A day that does not convert gives null, which Append turns into no line at all.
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
  // Lets mktime find out whether summer time applies on that day; a fixed 0 would put the moment
  // an hour off in summer. In a zone two hours ahead of UTC, 10 May 2024 becomes 20240509T220000Z,
  // and DayOf brings it back to 10 May.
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
  if (!time.is_date && icaltime_is_utc(time)) {
    auto local = LocalDayOfUtc(time.year, time.month, time.day, time.hour, time.minute, time.second);
    if (local) *day = *local;
    return local.has_value();
  }
  // Only year, month and day are copied, so a time of day is dropped and the result is a whole
  // day.
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(time.year);
  t.wMonth = static_cast<WORD>(time.month);
  t.wDay = static_cast<WORD>(time.day);
  // A date that converts to NO_DATE itself is refused, since stored it would read as no date.
  return SystemTimeToVariantTime(&t, day) && *day != NO_DATE;
}

// Pairs a libical frequency with the store's period. The table below is searched both ways: by
// PlainRecurrence from libical to the store, by StoreForm from the store to libical.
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
  // An INTERVAL, COUNT or UNTIL has no place in a period, so such a rule is left to be kept as
  // text.
  if (rule.interval > 1 || rule.count != 0 || !icaltime_is_null_time(rule.until)) return false;
  // libical ends each BY list with ICAL_RECURRENCE_ARRAY_MAX, so a list that starts with it is
  // empty. WKST is not looked at: with an interval of 1 and no BY part it changes no date.
  const short* parts[] = {rule.by_second, rule.by_minute,  rule.by_hour,  rule.by_day,    rule.by_month_day,
                          rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos};
  for (const short* part : parts)
    if (part[0] != ICAL_RECURRENCE_ARRAY_MAX) return false;
  for (const Frequency& f : kFrequencies)
    if (rule.freq == f.ical) {
      *recurrence = f.store;
      return true;
    }
  // Reached by a frequency outside the table, such as HOURLY; *recurrence is then untouched.
  return false;
}

// Priority 1-4 high, 5 normal, 6-9 low, 0 (undefined) normal.
LONG ImportanceOf(int priority) {
  if (priority >= 1 && priority <= 4) return olImportanceHigh;
  if (priority >= 6) return olImportanceLow;
  return olImportanceNormal;
}

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty, which callers take as
// no name.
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
    // For "Home, Finance" the first comma is at 4, giving "Home"; the search goes on from 5 and "
    // Finance" is trimmed. Empty pieces are skipped, so "a,,b" gives two names.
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

}  // namespace

// The comparison is exact, so a name has to be upper case to match kOwned or kStamps, as NameOf
// returns it.
bool IsOneOf(const std::string& name, std::span<const char* const> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass through as
// they are.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// Fields are written as each line is read: a repeated property overwrites the earlier one, while
// category names add up. The names go only to *categories; the task's own categories field is not
// set here. After false, the task may already hold what earlier lines said.
bool ApplyProperty(const std::string& line, FullTask* full, std::vector<std::string>* categories,
                   std::string* why) {
  TaskFields* task = &full->record.fields;
  TaskInterchange& interchange = full->interchange;
  Property property = ParseProperty(line);
  if (!property) {
    *why = "malformed property";
    return false;
  }
  // p is borrowed from property and lives only as long as this call.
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
      // The exact number is lost here: PRIORITY 3 becomes high, which StoreForm would write as 1.
      // That is why a kept line is worth asking StillSays about.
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
      // Other statuses leave complete alone rather than clearing it, so the result does not depend
      // on whether STATUS or COMPLETED comes first.
      if (icalproperty_get_status(p) == ICAL_STATUS_COMPLETED) task->complete = true;
      return true;
    case ICAL_COMPLETED_PROPERTY: {
      task->complete = true;
      DATE day;
      // A COMPLETED without a usable day still marks the task complete and is not an error, unlike
      // a bad DTSTART or DUE.
      if (DayOf(icalproperty_get_completed(p), &day)) full->record.completed = day;
      return true;
    }
    case ICAL_RRULE_PROPERTY: {
      // Cleared first so that a plain rule leaves no older text behind. FREQ=WEEKLY;INTERVAL=1
      // sets only the weekly period; with INTERVAL=2 PlainRecurrence declines and the whole text
      // is kept beside the period.
      task->rule.clear();
      if (PlainRecurrence(icalproperty_get_rrule(p), &task->recurrence)) return true;
      // Any other rule is kept whole, the store's period its frequency's.
      std::string rule(RawValue(line));
      if (!RuleRecurrence(rule, &task->recurrence)) {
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

void Append(std::string* text, icalproperty* property) {
  // Takes ownership before anything else, so the property is freed on each way out. The string
  // from the _r call is separate and belongs to this function, hence the free below.
  Property owned(property);
  if (!property) return;
  char* line = icalproperty_as_ical_string_r(property);
  if (line) *text += line;
  std::free(line);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// For "due;VALUE=DATE:20240510" this gives "DUE"; a line with neither separator is returned whole.
std::string NameOf(const std::string& line) { return Upper(line.substr(0, line.find_first_of(";:"))); }

bool StillSays(const std::vector<std::string>& lines, const std::string& name, const TaskRecord& task) {
  // Starts from default fields, so an empty list of lines is compared as if the property were at
  // its default. One line that cannot be read makes the answer false.
  FullTask read;
  std::vector<std::string> categories;
  std::string why;
  for (const std::string& line : lines)
    if (!ApplyProperty(line, &read, &categories, &why)) return false;
  const TaskFields& kept = read.record.fields;
  const TaskFields& f = task.fields;
  if (name == "SUMMARY") return kept.subject == f.subject;
  if (name == "DESCRIPTION") return kept.note == f.note;
  // Both sides are joined the same way, so "Home,Finance" and "Home, Finance" are equal, but the
  // order of the names counts.
  if (name == "CATEGORIES") return FromUtf8(JoinNames(categories)) == FromUtf8(JoinNames(CategoryNames(ToUtf8(f.categories))));
  if (name == "PRIORITY") return kept.importance == f.importance;
  if (name == "DTSTART") return kept.start == f.start;
  if (name == "DUE") return kept.due == f.due;
  if (name == "STATUS") return kept.complete == f.complete;
  // Reading a COMPLETED line always sets complete, so the task's own flag is tested too: a
  // reopened task must not keep its old line.
  if (name == "COMPLETED") return f.complete && read.record.completed == task.completed;
  if (name == "RRULE") return kept.recurrence == f.recurrence && kept.rule == f.rule;
  return false;
}

// An empty text, a missing day or no recurrence yields no line, while PRIORITY and STATUS always
// yield one.
std::string StoreForm(const std::string& name, const TaskRecord& task) {
  const TaskFields& f = task.fields;
  std::string text;
  if (name == "SUMMARY") {
    if (!f.subject.empty()) Append(&text, icalproperty_new_summary(ToUtf8(f.subject).c_str()));
  } else if (name == "CATEGORIES") {
    // One line for all names, each escaped as TEXT: libical writes a list
    // with its semicolons bare, and readers such as todoman take only the
    // first of several CATEGORIES lines.
    std::string names;
    // Only the commas between names stay bare; EscapedText is applied to each name before joining,
    // not to the finished list.
    for (const std::string& category : CategoryNames(ToUtf8(f.categories)))
      names += (names.empty() ? "" : ",") + EscapedText(category);
    if (!names.empty()) text += Folded("CATEGORIES:" + names);
  } else if (name == "PRIORITY") {
    // The values 1, 5 and 9 read back through ImportanceOf as high, normal and low.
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
    // The rule text wins over recurrence, which for such a task holds only the nearest period.
    if (!f.rule.empty()) {
      text += Folded("RRULE:" + f.rule);
    } else {
      // olRecursNone matches no entry, so a task that does not recur gets no RRULE.
      for (const Frequency& frequency : kFrequencies)
        if (f.recurrence == frequency.store) {
          icalrecurrencetype rule;
          // Sets the interval to 1 and marks the BY lists empty; without it they would hold
          // whatever was on the stack.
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

}  // namespace pim
