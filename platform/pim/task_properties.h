// A task's properties in iCalendar, through libical: a VTODO's content line
// read into the task, and the lines the store writes for each property it
// owns.
#pragma once
#include <libical/ical.h>
#include <span>
#include <string>
#include <vector>
#include "pim/store.h"

namespace pim {

// The properties the store owns, in the order export writes them: their
// lines come from the store's fields. A VTODO's own line of one of them is
// kept too (its parameters, a time of day, PRIORITY 3 where the store says
// high), and written back in place of the store's while it still says what
// the field says.
inline constexpr const char* kOwned[] = {"SUMMARY", "CATEGORIES", "PRIORITY", "DTSTART",    "DUE",
                                         "STATUS",  "COMPLETED",  "RRULE",    "DESCRIPTION"};
// Made anew at every export, never kept.
inline constexpr const char* kStamps[] = {"UID", "DTSTAMP", "CREATED", "LAST-MODIFIED", "SEQUENCE"};

bool IsOneOf(const std::string& name, std::span<const char* const> names);
std::string Upper(std::string text);
// The name of a content line, upper case: what comes before its first ';' or ':'.
std::string NameOf(const std::string& line);
std::string JoinNames(const std::vector<std::string>& names);   // "a, b"

// Appends property as libical writes it (folded, each line ended by CRLF),
// and frees it; null appends nothing.
void Append(std::string* text, icalproperty* property);

// Reads one property line of a VTODO into task (its categories into
// *categories); false with *why when it is wrong.
bool ApplyProperty(const std::string& line, FullTask* task, std::vector<std::string>* categories,
                   std::string* why);

// Whether the lines of an owned property (name) still say what task says.
bool StillSays(const std::vector<std::string>& lines, const std::string& name, const TaskRecord& task);

// The store's own lines for an owned property of task ("" for none).
std::string StoreForm(const std::string& name, const TaskRecord& task);

}  // namespace pim
