#include <map>
#include <sstream>
#include "pim/content_lines.h"
#include "pim/task_properties.h"
#include "pim/uid.h"
#include "pim/vtodo.h"

namespace pim {

namespace {

// The VTIMEZONEs a task's lines name by TZID, by name: kept with the task
// (a time of day in a zone comes back as it was written) and written once
// each, at the calendar's level, where RFC 5545 wants them.
using Zones = std::map<std::string, std::string>;

// The VTODO of a task, and after it the VTODOs of its occurrences that
// another program changed; the zones it keeps go into *zones.
std::string ExportTask(const FullTask& full, Zones* zones) {
  const TaskRecord& task = full.record;
  const TaskInterchange& interchange = full.interchange;
  auto utc = [](int64_t seconds) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(seconds), 0, icaltimezone_get_utc_timezone());
  };
  std::vector<std::string> foreign;   // what the store does not model, in the VTODO's order
  std::map<std::string, std::vector<std::string>> ownedLines;
  int depth = 0;
  // A kept VTIMEZONE or VTODO being read (kind), its text and its TZID; the
  // VTODOs of changed occurrences, read.
  std::string kind, component, zoneId, instances;
  for (const std::string& line : LinesOf(interchange.kept)) {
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
  // Without a METHOD, DTSTAMP is when the task last changed in the store;
  // a task read from elsewhere that never said so has no such time (and
  // is written now).
  Append(&text, icalproperty_new_dtstamp(utc(interchange.modified ? interchange.modified : NowUtc())));
  if (interchange.created) Append(&text, icalproperty_new_created(utc(interchange.created)));
  if (interchange.modified) Append(&text, icalproperty_new_lastmodified(utc(interchange.modified)));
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
  for (const std::string& line : LinesOf(instances)) text += Folded(line);
  return text;
}

}  // namespace

HRESULT WriteTasks(const TaskVisitor& forEach, std::ostream& out, const std::function<void(long, long)>& written) {
  Zones zones;
  long total = 0;
  HRESULT hr = forEach([&](const FullTask& task) {
    ++total;
    if (Upper(task.interchange.kept).find("BEGIN:VTIMEZONE") != std::string::npos) ExportTask(task, &zones);
  });
  if (FAILED(hr)) return hr;
  std::string text = "BEGIN:VCALENDAR\r\n";
  Append(&text, icalproperty_new_version("2.0"));
  Append(&text, icalproperty_new_prodid("-//Tivvel//tivvel-pim//EN"));
  for (const auto& [id, zone] : zones)
    for (const std::string& line : LinesOf(zone)) text += Folded(line);
  out << text;
  long done = 0;
  Zones seen;   // already written above
  hr = forEach([&](const FullTask& task) {
    out << ExportTask(task, &seen);
    written(++done, total);
  });
  if (FAILED(hr)) return hr;
  out << "END:VCALENDAR\r\n";
  return S_OK;
}

std::vector<KeptPiece> KeptPieces(const std::string& kept) {
  std::vector<KeptPiece> pieces;
  int depth = 0;
  for (const std::string& line : LinesOf(kept)) {
    std::string name = NameOf(line);
    if (depth == 0) pieces.push_back({name == "BEGIN" ? Upper(std::string(RawValue(line))) : name, ""});
    KeptPiece& piece = pieces.back();
    piece.text += line + "\r\n";
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
    if (depth == 1 && (name == "TZID" || name == "RECURRENCE-ID") && piece.key.find(';') == std::string::npos)
      piece.key += ";" + std::string(RawValue(line));
    if (depth < 0) depth = 0;   // a stray END stands alone
  }
  return pieces;
}

std::string LiveKept(const FullTask& task) {
  std::vector<std::string> lines = LinesOf(task.interchange.kept);
  std::map<std::string, std::vector<std::string>> owned;
  int depth = 0;
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    if (depth == 0 && IsOneOf(name, kOwned)) owned[name].push_back(line);
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  std::map<std::string, bool> says;
  for (const auto& [name, group] : owned) says[name] = StillSays(group, name, task.record);
  std::string kept;
  depth = 0;
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    if (!(depth == 0 && IsOneOf(name, kOwned) && !says[name])) kept += line + "\r\n";
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  return kept;
}

std::string WriteItem(const FullTask& task) {
  std::ostringstream out;
  WriteTasks([&](const std::function<void(const FullTask&)>& visit) {
    visit(task);
    return S_OK;
  }, out, [](long, long) {});
  return out.str();
}

}  // namespace pim
