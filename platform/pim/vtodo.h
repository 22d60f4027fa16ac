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
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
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

// A calendar file's tasks, read in two passes so that however many it holds
// only one is held at a time: Check reads the whole text and learns what
// depends on all of it (the zones, the changed occurrences of each UID, the
// VTODO of each UID that comes last); ForEach then gives the tasks one by one,
// each as ParseTasks gives it and in its order. text must outlive the reader.
class TaskFile {
 public:
  // passed(offset), when given, is told how far into text a pass has come:
  // what lies before it is read again only for the few VTODOs that change
  // an occurrence.
  explicit TaskFile(std::string_view text, std::function<void(size_t)> passed = nullptr);

  // False with *error naming the line ("line 12: ...") that is wrong.
  bool Check(std::string* error);
  // How many tasks ForEach gives (after Check).
  size_t Count() const { return count_; }
  // Visits each task (after a Check that passed); stops at the first visit
  // that fails, and gives what it gave.
  HRESULT ForEach(const std::function<HRESULT(FullTask&&)>& visit) const;

 private:
  struct Place {   // of a VTODO's BEGIN line
    size_t offset = 0;
    int line = 0;
  };
  struct Todo;
  struct Uid {
    size_t first;   // the offset of its first VTODO that is no occurrence
    Place last;     // and of its last, which says what the task is
  };
  struct Instance {
    Place place;
    std::string uid;
  };
  // Reads the calendar from its start, or only the VTODO at *from; false
  // with *error at a wrong line, or with none when ended(todo) says stop.
  // Given zones, it checks: it collects the VTIMEZONEs, and what each task
  // keeps is not worked out (the check needs only whether each line reads).
  bool Walk(const Place* from, std::map<std::string, std::string>* zones, const std::function<bool(Todo&)>& ended,
            std::string* error) const;
  Todo ReadAt(const Place& place) const;
  HRESULT Give(FullTask&& task, const std::vector<Place>* instances, const std::function<HRESULT(FullTask&&)>& visit) const;

  std::string_view body_;
  std::function<void(size_t)> passed_;
  std::map<std::string, std::string> zones_;                // the VTIMEZONEs, by TZID
  std::unordered_map<std::string, Uid> uids_;               // of the VTODOs that are no occurrence
  std::vector<Instance> instances_;                         // the VTODOs with a RECURRENCE-ID, in order
  std::unordered_map<std::string, std::vector<Place>> occurrences_;   // those, by UID
  size_t count_ = 0;
};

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
