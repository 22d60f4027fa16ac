// How tivvel-pim writes and reads the fields of a task: dates as YYYY-MM-DD,
// importance and recurrence by name, JSON and plain text.
#pragma once
#include <optional>
#include <string>
#include "pim/store.h"

namespace tool {

// "YYYY-MM-DD" as a whole-day DATE; nullopt for anything else, including the
// day that stands for "no date".
std::optional<DATE> ParseDay(const std::string& text);
std::string FormatDay(DATE day);   // "" for NO_DATE

std::optional<LONG> ParseImportance(const std::string& name);   // low, normal, high
const char* ImportanceName(LONG importance);
std::optional<LONG> ParseRecurrence(const std::string& name);   // once, daily, weekly, monthly, yearly
const char* RecurrenceName(LONG recurrence);                    // "once" for none

// Seconds since 1970 as a UTC instant, "2026-12-24T22:30:00Z".
std::string FormatInstant(int64_t seconds);

std::string JsonString(const std::string& utf8);
std::string TaskJson(const pim::FullTask& task);
// One line: oid, status, importance, start, due, recurrence, subject, categories, tab-separated.
std::string TaskLine(const pim::TaskRecord& task);
// One "name: value" line per field.
std::string TaskDetails(const pim::FullTask& task);

}  // namespace tool
