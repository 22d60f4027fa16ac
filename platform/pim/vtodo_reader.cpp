#include <map>
#include <string_view>
#include <unordered_map>
#include "kernel/utf.h"
#include "pim/content_lines.h"
#include "pim/task_properties.h"
#include "pim/vtodo.h"

namespace pim {

using tivvel::kernel::FromUtf8;

namespace {

// Leaves out of a VTODO's kept lines the owned properties written just as
// the store writes them: only the forms of their own are worth keeping.
void DropStoreForms(FullTask* task) {
  std::map<std::string, std::string> forms;   // each owned property's top-level lines, as written
  int depth = 0;
  std::vector<std::string> lines = LinesOf(task->interchange.kept);
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    if (depth == 0 && IsOneOf(name, kOwned)) forms[name] += Folded(line);
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  std::string kept;
  depth = 0;
  for (const std::string& line : lines) {
    std::string name = NameOf(line);
    bool same = depth == 0 && IsOneOf(name, kOwned) && forms[name] == StoreForm(name, task->record);
    if (!same) kept += line + "\r\n";
    if (name == "BEGIN") ++depth;
    if (name == "END") --depth;
  }
  task->interchange.kept = std::move(kept);
}


// Where each UID's task is in the tasks read, so that finding it takes the
// same time however many came before.
using UidIndex = std::unordered_map<std::string, size_t>;

// Adds task, or replaces the one before it of the same UID: the later of
// two VTODOs of one UID says what the task is.
void AddOrReplace(std::vector<FullTask>* tasks, UidIndex* index, const FullTask& task) {
  if (!task.interchange.uid.empty()) {
    auto [at, added] = index->emplace(task.interchange.uid, tasks->size());
    if (!added) {
      (*tasks)[at->second] = task;
      return;
    }
  }
  tasks->push_back(task);
}

// The VTIMEZONEs of a calendar, by TZID: each task keeps those its lines name.
using Zones = std::map<std::string, std::string>;

}  // namespace

bool ParseTasks(const std::string& text, std::vector<FullTask>* tasks, std::string* error) {
  std::string_view body = text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);   // a UTF-8 byte-order mark, as some programs write
  ContentLines lines(body);
  auto fail = [&](int number, const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  ContentLine line{};
  if (!lines.Next(&line) || Upper(line.text) != "BEGIN:VCALENDAR")
    return fail(line.text.empty() ? 1 : line.number, "an iCalendar file begins with BEGIN:VCALENDAR");
  std::vector<std::string> open;   // the components we are inside, outermost first
  FullTask task;
  std::vector<std::string> categories;
  Zones zones;                // the calendar's VTIMEZONEs, by TZID
  std::string zone, zoneId;   // the one being read
  // A VTODO with a RECURRENCE-ID changes one occurrence of the task of its
  // UID: it is kept whole with that task (or, without one, is a task).
  struct Instance {
    std::string text;
    FullTask task;
  };
  std::vector<Instance> instances;
  UidIndex index;
  std::string whole;          // the VTODO being read, every line of it
  bool instance = false;
  bool ended = false;
  do {
    if (ended) return fail(line.number, "text after END:VCALENDAR");
    size_t colon = line.text.find(':');
    if (colon == std::string::npos || colon == 0) return fail(line.number, "not an iCalendar content line");
    std::string name = Upper(line.text.substr(0, colon));
    std::string value = name == "BEGIN" || name == "END" ? Upper(line.text.substr(colon + 1)) : "";
    // Inside a VTODO, every line but the stamps made anew at export is kept:
    // the components in it (a VALARM) whole, and the properties, which the
    // store may model too (see kOwned).
    bool inTodo = open.size() >= 2 && open[1] == "VTODO";
    if ((open.size() >= 2 && open[1] == "VTIMEZONE") || (open.size() == 1 && name == "BEGIN" && value == "VTIMEZONE")) {
      zone += line.text + "\r\n";
      if (open.size() == 2 && name == "TZID") zoneId = std::string(RawValue(line.text));
      if (open.size() == 2 && name == "END" && value == "VTIMEZONE") {
        zones.emplace(zoneId, zone);
        zone.clear();
        zoneId.clear();
      }
    }
    if (inTodo || (open.size() == 1 && name == "BEGIN" && value == "VTODO")) whole += line.text + "\r\n";
    if (open.size() == 2 && inTodo && NameOf(line.text) == "RECURRENCE-ID") instance = true;
    bool nested = open.size() > 2 || (inTodo && name == "BEGIN");
    if (inTodo && (nested || (name != "END" && !IsOneOf(NameOf(line.text), kStamps)))) task.interchange.kept += line.text + "\r\n";
    if (name == "BEGIN") {
      if (value.empty()) return fail(line.number, "BEGIN without a component name");
      if (value == "VTODO" && (open.size() != 1 || open[0] != "VCALENDAR"))
        return fail(line.number, "a VTODO belongs directly in the VCALENDAR");
      if (value == "VCALENDAR" && !open.empty()) return fail(line.number, "a VCALENDAR inside another component");
      open.push_back(value);
      if (value == "VTODO") {
        task = FullTask{};
        categories.clear();
        instance = false;
      }
      continue;
    }
    if (name == "END") {
      if (open.empty() || open.back() != value)
        return fail(line.number, open.empty() ? "END without BEGIN" : "END:" + value + " where END:" + open.back() + " belongs");
      if (value == "VTODO") {
        task.record.fields.categories = FromUtf8(JoinNames(categories));
        DropStoreForms(&task);
        if (instance) instances.push_back({whole, task});
        else AddOrReplace(tasks, &index, task);
        whole.clear();
      }
      open.pop_back();
      ended = open.empty();
      continue;
    }
    if (open.empty()) return fail(line.number, "a property outside the VCALENDAR");
    if (open.size() == 2 && open[1] == "VTODO") {
      std::string why;
      if (!ApplyProperty(line.text, &task, &categories, &why)) return fail(line.number, why);
    }
  } while (lines.Next(&line));
  if (!ended) return fail(line.number, "END:" + open.back() + " is missing");
  for (const Instance& each : instances) {
    auto master = index.find(each.task.interchange.uid);
    if (master == index.end() || each.task.interchange.uid.empty()) AddOrReplace(tasks, &index, each.task);
    else (*tasks)[master->second].interchange.kept += each.text;
  }
  // Each task keeps the zones its lines name.
  for (FullTask& each : *tasks) {
    std::string& kept = each.interchange.kept;
    std::string named = Upper(kept);
    for (const auto& [id, text] : zones) {
      std::string param = Upper(";TZID=" + id), quoted = Upper(";TZID=\"" + id + "\"");
      bool uses = false;
      for (size_t at = named.find(param); !uses && at != std::string::npos; at = named.find(param, at + 1)) {
        char after = at + param.size() < named.size() ? named[at + param.size()] : '\0';
        uses = after == ':' || after == ';';
      }
      if (uses || named.find(quoted) != std::string::npos) kept += text;
    }
  }
  return true;
}

bool ReadItem(std::string_view text, FullTask* task, std::string* error) {
  std::vector<FullTask> tasks;
  if (!ParseTasks(std::string(text), &tasks, error)) return false;
  if (tasks.empty()) *error = "the item holds no VTODO";
  else if (tasks.size() > 1) *error = "the item holds the VTODOs of more than one UID";
  else if (tasks[0].interchange.uid.empty()) *error = "the item's VTODO has no UID";
  else {
    *task = std::move(tasks[0]);
    return true;
  }
  return false;
}

std::string KeptWithUid(const std::string& kept, const std::string& uid) {
  std::string text;
  int depth = 0;
  bool inTodo = false;   // inside a kept VTODO, at its own level
  for (const std::string& line : LinesOf(kept)) {
    std::string name = NameOf(line);
    if (name == "END") --depth;
    if (depth == 0) inTodo = Upper(line) == "BEGIN:VTODO";
    text += inTodo && depth == 1 && name == "UID" ? "UID:" + uid : line;
    text += "\r\n";
    if (name == "BEGIN") ++depth;
  }
  return text;
}

}  // namespace pim
