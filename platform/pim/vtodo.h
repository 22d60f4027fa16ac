// Tasks as iCalendar VTODOs (RFC 5545), through libical.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include "pim/store.h"

namespace pim {

// Visits every task once, in the store's order (as Store::ForEachTaskInFull).
using TaskVisitor = std::function<HRESULT(const std::function<void(const FullTask&)>&)>;

// Writes to out a VCALENDAR holding one VTODO per task, each as it is made,
// so that no more than one task is held. forEach runs twice: first for the
// zones the tasks keep, written once before every VTODO, then for the
// VTODOs; written(done, total) follows each one.
HRESULT WriteTasks(const TaskVisitor& forEach, std::ostream& out, const std::function<void(long, long)>& written);

// The tasks of every VTODO in text, with their UID, times and sequence where
// the VTODO gives them, or false with *error naming the line ("line 12: ...")
// that is wrong. Nothing is stored here.
bool ParseTasks(const std::string& text, std::vector<FullTask>* tasks, std::string* error);

}  // namespace pim
