/*
 * Converts task fields to text and back for the commands. Days pass through ParseDay and
 * FormatDay, and names through two tables that serve both directions. TaskJson, TaskLine and
 * TaskDetails build on these and differ mainly in how they show a missing value: null, "-" or
 * "none".
 */
#include "task_text.h"
#include <cstdio>
#include <ctime>
#include "kernel/utf.h"

namespace tool {

using tivvel::kernel::ToUtf8;

std::optional<DATE> ParseDay(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Only digits may stand around the two dashes, which also means std::stoi below always gets a
  // number and cannot throw.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(std::stoi(text.substr(0, 4)));
  t.wMonth = static_cast<WORD>(std::stoi(text.substr(5, 2)));
  t.wDay = static_cast<WORD>(std::stoi(text.substr(8, 2)));
  DATE day;
  // A day equal to NO_DATE is refused because the rest of the code would take it for a date that
  // was not set.
  if (!SystemTimeToVariantTime(&t, &day) || day == NO_DATE) return std::nullopt;
  return day;
}

std::string FormatDay(DATE day) {
  SYSTEMTIME t{};
  if (day == NO_DATE || !VariantTimeToSystemTime(day, &t)) return "";
  char text[32];
  // Zero padding keeps the ten-character shape that ParseDay insists on: 5 March 2026 gives
  // "2026-03-05".
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", t.wYear, t.wMonth, t.wDay);
  return text;
}

namespace {

struct Name {
  const char* name;
  LONG value;
};
// A value added here can be both parsed and printed, since Find and NameOf read the same table.
constexpr Name kImportances[] = {{"low", olImportanceLow}, {"normal", olImportanceNormal}, {"high", olImportanceHigh}};
constexpr Name kRecurrences[] = {{"once", olRecursNone},       {"daily", olRecursDaily},
                                 {"weekly", olRecursWeekly},   {"monthly", olRecursMonthly},
                                 {"yearly", olRecursYearly}};

// N is deduced from the array, so tables of different lengths share one function. The match is
// exact: "High" is not "high" and gives nullopt.
template <size_t N>
std::optional<LONG> Find(const Name (&names)[N], const std::string& name) {
  for (const Name& n : names)
    if (name == n.name) return n.value;
  return std::nullopt;
}

// A value outside the table gives "?" and not null, as callers append the result straight to a
// std::string.
template <size_t N>
const char* NameOf(const Name (&names)[N], LONG value) {
  for (const Name& n : names)
    if (value == n.value) return n.name;
  return "?";
}

// The quotes belong to the value here because null has to stand without them.
std::string JsonDay(DATE day) { return day == NO_DATE ? "null" : "\"" + FormatDay(day) + "\""; }

}  // namespace

std::optional<LONG> ParseImportance(const std::string& name) { return Find(kImportances, name); }
const char* ImportanceName(LONG importance) { return NameOf(kImportances, importance); }
std::optional<LONG> ParseRecurrence(const std::string& name) { return Find(kRecurrences, name); }
const char* RecurrenceName(LONG recurrence) { return NameOf(kRecurrences, recurrence); }

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  // unsigned char matters: as a signed char, a UTF-8 byte from 0x80 up would be negative and fall
  // under the control character test. Such bytes are copied unchanged.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Uses gmtime_r, so the local time zone plays no part: 0 gives "1970-01-01T00:00:00Z". An instant
// it cannot convert gives an empty string.
std::string FormatInstant(int64_t seconds) {
  std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (!gmtime_r(&moment, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string TaskJson(const pim::FullTask& full) {
  const pim::TaskRecord& task = full.record;
  const pim::TaskFields& f = task.fields;
  // In JSON a task that does not recur has a null recurrence, whereas TaskLine and TaskDetails
  // print "once".
  bool recurring = f.recurrence != olRecursNone;
  return "{\"oid\": " + std::to_string(task.oid) + ", \"uid\": " + JsonString(full.interchange.uid) +
         ", \"subject\": " + JsonString(ToUtf8(f.subject)) +
         ", \"categories\": " + JsonString(ToUtf8(f.categories)) + ", \"importance\": \"" +
         ImportanceName(f.importance) + "\", \"start\": " + JsonDay(f.start) + ", \"due\": " + JsonDay(f.due) +
         ", \"complete\": " + (f.complete ? "true" : "false") + ", \"recurring\": " + (recurring ? "true" : "false") +
         ", \"recurrence\": " + (recurring ? "\"" + std::string(RecurrenceName(f.recurrence)) + "\"" : "null") +
         ", \"rule\": " + (f.rule.empty() ? "null" : JsonString(f.rule)) +
         ", \"note\": " + JsonString(ToUtf8(f.note)) + ", \"created\": \"" + FormatInstant(full.interchange.created) +
         "\", \"modified\": \"" + FormatInstant(full.interchange.modified) +
         "\", \"sequence\": " + std::to_string(full.interchange.sequence) + "}";
}

std::string TaskLine(const pim::TaskRecord& task) {
  const pim::TaskFields& f = task.fields;
  // The dash keeps a column for a missing date, so the later columns do not look shifted.
  auto day = [](DATE d) { return d == NO_DATE ? std::string("-") : FormatDay(d); };
  return std::to_string(task.oid) + "\t" + (f.complete ? "done" : "open") + "\t" + ImportanceName(f.importance) +
         "\t" + day(f.start) + "\t" + day(f.due) + "\t" + RecurrenceName(f.recurrence) + "\t" + ToUtf8(f.subject) +
         "\t" + ToUtf8(f.categories);
}

std::string TaskDetails(const pim::FullTask& full) {
  const pim::TaskRecord& task = full.record;
  const pim::TaskFields& f = task.fields;
  auto day = [](DATE d) { return d == NO_DATE ? std::string("none") : FormatDay(d); };
  // The rule line appears only when there is a rule. The completion day comes from the record
  // itself, not from its fields like the other two days.
  return "oid: " + std::to_string(task.oid) + "\nuid: " + full.interchange.uid + "\nsubject: " + ToUtf8(f.subject) +
         "\ncategories: " + ToUtf8(f.categories) + "\nimportance: " + ImportanceName(f.importance) +
         "\nstart: " + day(f.start) + "\ndue: " + day(f.due) + "\ncomplete: " + (f.complete ? "yes" : "no") +
         "\ncompleted: " + day(task.completed) + "\nrecurrence: " + RecurrenceName(f.recurrence) +
         (f.rule.empty() ? "" : "\nrule: " + f.rule) +
         "\nnote: " + ToUtf8(f.note) + "\n";
}

}  // namespace tool
