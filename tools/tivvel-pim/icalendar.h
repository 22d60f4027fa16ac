// Tasks as iCalendar VTODOs (RFC 5545), through libical.
#pragma once
#include <string>
#include <vector>
#include "pim/store.h"

namespace tool {

// A VCALENDAR holding one VTODO per task.
std::string ExportTasks(const std::vector<pim::FullTask>& tasks);

// The tasks of every VTODO in text, with their UID, times and sequence where
// the VTODO gives them, or false with *error naming the line ("line 12: ...")
// that is wrong. Nothing is stored here.
bool ParseTasks(const std::string& text, std::vector<pim::FullTask>* tasks, std::string* error);

}  // namespace tool
