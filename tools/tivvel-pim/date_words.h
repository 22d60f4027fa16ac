// The dates tivvel-pim takes wherever it asks for a DATE: YYYY-MM-DD or a
// word counted from today, the device clock's day (TIVVEL_CLOCK applies).
#pragma once
#include <optional>
#include <string>
#include "pim/store.h"

namespace tool {

// The accepted forms, for help and for the message refusing a date.
extern const char kDateForms[];

// The day text names, counted from today. nullopt when it names none:
// *wellFormed then tells a date of an accepted form that names no day the
// store keeps (2024-02-30, +999999d) from text of no accepted form.
std::optional<DATE> ParseDate(const std::string& text, DATE today, bool* wellFormed);

}  // namespace tool
