// Tasks as iCalendar VTODOs (RFC 5545), through libical: whole files for
// export and import, and single items for sync.
//
// A task's VTODO is written from its fields, its UID, times and sequence,
// and the lines it keeps (interchange.kept): what another program wrote that
// the store does not model comes back unchanged, and a kept line of a
// property the store owns is written in place of the store's own while it
// still says what the field says.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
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

// One task as a calendar object of its own (a CalDAV item): a VCALENDAR
// holding its VTODO, the VTODOs of changed occurrences it keeps, and the
// VTIMEZONEs it names.
std::string WriteItem(const FullTask& task);

// The task of one calendar object. False with *error when the text is not
// iCalendar (the line, as ParseTasks says), holds no VTODO, holds the
// VTODOs of more than one UID, or its VTODO has no UID. task->record.oid
// stays 0; created, modified and sequence are 0 where the VTODO has none.
bool ReadItem(std::string_view text, FullTask* task, std::string* error);

// What a task keeps, one piece at a time in the kept order: a property's
// line (key its name: "LOCATION", "X-COLOR"), or a component whole (key its
// kind, with the TZID of a VTIMEZONE or the RECURRENCE-ID of a changed
// occurrence: "VALARM", "VTIMEZONE;Europe/Berlin", "VTODO;20270104").
// Each text is its lines, each ended by CRLF.
struct KeptPiece {
  std::string key;
  std::string text;
};
std::vector<KeptPiece> KeptPieces(const std::string& kept);

// task's kept lines without the lines of a property the store owns that no
// longer say what its field says (the writer leaves those out, and writes
// the store's own form of the field).
std::string LiveKept(const FullTask& task);

// kept with the UID of every VTODO it holds (changed occurrences) made uid:
// for a copy of a task that is to live beside it as a task of its own.
std::string KeptWithUid(const std::string& kept, const std::string& uid);

}  // namespace pim
