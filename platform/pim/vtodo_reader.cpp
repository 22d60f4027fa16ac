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


// The VTIMEZONEs of a calendar, by TZID: each task keeps those its lines name.
using Zones = std::map<std::string, std::string>;

// Adds to task's kept lines the zones they name.
void KeepZonesNamed(const Zones& zones, FullTask* task) {
  std::string& kept = task->interchange.kept;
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

}  // namespace

// A VTODO as read: its task, every line of it, and whether it changes one
// occurrence of the task of its UID (a RECURRENCE-ID): such a VTODO is kept
// whole with that task, or is a task when there is none.
struct TaskFile::Todo {
  FullTask task;
  std::string whole;
  bool instance = false;
  Place place;
};

TaskFile::TaskFile(std::string_view text, std::function<void(size_t)> passed)
    : body_(text), passed_(std::move(passed)) {
  if (body_.starts_with("\xEF\xBB\xBF")) body_.remove_prefix(3);   // a UTF-8 byte-order mark, as some programs write
}

bool TaskFile::Walk(const Place* from, Zones* zones, const std::function<bool(Todo&)>& ended, std::string* error) const {
  ContentLines lines = from ? ContentLines(body_, from->offset, from->line) : ContentLines(body_);
  auto fail = [&](int number, const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  ContentLine line{};
  std::vector<std::string> open;   // the components we are inside, outermost first
  if (from) {
    open.push_back("VCALENDAR");
    lines.Next(&line);
  } else if (!lines.Next(&line) || Upper(line.text) != "BEGIN:VCALENDAR") {
    return fail(line.text.empty() ? 1 : line.number, "an iCalendar file begins with BEGIN:VCALENDAR");
  }
  Todo todo;
  std::vector<std::string> categories;
  std::string zone, zoneId;   // the VTIMEZONE being read
  bool closed = false;
  do {
    if (closed) return fail(line.number, "text after END:VCALENDAR");
    size_t colon = line.text.find(':');
    if (colon == std::string::npos || colon == 0) return fail(line.number, "not an iCalendar content line");
    std::string name = Upper(line.text.substr(0, colon));
    std::string value = name == "BEGIN" || name == "END" ? Upper(line.text.substr(colon + 1)) : "";
    // Inside a VTODO, every line but the stamps made anew at export is kept:
    // the components in it (a VALARM) whole, and the properties, which the
    // store may model too (see kOwned).
    bool inTodo = open.size() >= 2 && open[1] == "VTODO";
    if (zones && ((open.size() >= 2 && open[1] == "VTIMEZONE") || (open.size() == 1 && name == "BEGIN" && value == "VTIMEZONE"))) {
      zone += line.text + "\r\n";
      if (open.size() == 2 && name == "TZID") zoneId = std::string(RawValue(line.text));
      if (open.size() == 2 && name == "END" && value == "VTIMEZONE") {
        zones->emplace(zoneId, zone);
        zone.clear();
        zoneId.clear();
      }
    }
    FullTask& task = todo.task;
    if (inTodo || (open.size() == 1 && name == "BEGIN" && value == "VTODO")) todo.whole += line.text + "\r\n";
    if (open.size() == 2 && inTodo && NameOf(line.text) == "RECURRENCE-ID") todo.instance = true;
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
        todo.instance = false;
        todo.place = {line.offset, line.number};
      }
      continue;
    }
    if (name == "END") {
      if (open.empty() || open.back() != value)
        return fail(line.number, open.empty() ? "END without BEGIN" : "END:" + value + " where END:" + open.back() + " belongs");
      if (value == "VTODO") {
        task.record.fields.categories = FromUtf8(JoinNames(categories));
        if (!zones) DropStoreForms(&task);   // what is kept matters only once the task is stored, not to the check
        bool goOn = ended(todo);
        todo.whole.clear();
        if (!goOn || from) return false;
        if (passed_) passed_(line.offset);
      }
      open.pop_back();
      closed = open.empty();
      continue;
    }
    if (open.empty()) return fail(line.number, "a property outside the VCALENDAR");
    if (open.size() == 2 && open[1] == "VTODO") {
      std::string why;
      if (!ApplyProperty(line.text, &task, &categories, &why)) return fail(line.number, why);
    }
  } while (lines.Next(&line));
  if (!closed) return fail(line.number, "END:" + open.back() + " is missing");
  return true;
}

bool TaskFile::Check(std::string* error) {
  zones_.clear();
  uids_.clear();
  instances_.clear();
  occurrences_.clear();
  count_ = 0;
  auto ended = [&](Todo& todo) {
    const std::string& uid = todo.task.interchange.uid;
    if (todo.instance) {
      instances_.push_back({todo.place, uid});
      if (!uid.empty()) occurrences_[uid].push_back(todo.place);
    } else if (uid.empty()) {
      ++count_;
    } else if (auto [at, added] = uids_.try_emplace(uid, Uid{todo.place.offset, todo.place}); !added) {
      at->second.last = todo.place;   // the later of two VTODOs of one UID says what the task is
    }
    return true;
  };
  if (!Walk(nullptr, &zones_, ended, error)) return false;
  count_ += uids_.size();
  // A changed occurrence whose task is not here is a task: the first of its UID.
  for (const Instance& each : instances_)
    count_ += each.uid.empty() || (!uids_.count(each.uid) && occurrences_.at(each.uid).front().offset == each.place.offset);
  return true;
}

TaskFile::Todo TaskFile::ReadAt(const Place& place) const {
  Todo read;
  std::string unused;
  Walk(&place, nullptr, [&](Todo& todo) {
    read = std::move(todo);
    return false;
  }, &unused);
  return read;
}

HRESULT TaskFile::Give(FullTask&& task, const std::vector<Place>* instances,
                       const std::function<HRESULT(FullTask&&)>& visit) const {
  if (instances)
    for (const Place& place : *instances) task.interchange.kept += ReadAt(place).whole;
  KeepZonesNamed(zones_, &task);
  return visit(std::move(task));
}

HRESULT TaskFile::ForEach(const std::function<HRESULT(FullTask&&)>& visit) const {
  HRESULT hr = S_OK;
  auto occurrencesOf = [&](const std::string& uid) {
    auto found = occurrences_.find(uid);
    return found == occurrences_.end() ? nullptr : &found->second;
  };
  // Each task where its UID's first VTODO is, as the last says it.
  auto ended = [&](Todo& todo) {
    const std::string& uid = todo.task.interchange.uid;
    if (todo.instance) return true;
    if (uid.empty()) {
      hr = Give(std::move(todo.task), nullptr, visit);
    } else if (const Uid& at = uids_.at(uid); at.first == todo.place.offset) {
      const std::vector<Place>* occurrences = occurrencesOf(uid);   // before the task, and its UID, move on
      FullTask task = at.last.offset == todo.place.offset ? std::move(todo.task) : ReadAt(at.last).task;
      hr = Give(std::move(task), occurrences, visit);
    }
    return SUCCEEDED(hr);
  };
  std::string unused;
  Walk(nullptr, nullptr, ended, &unused);
  // Then the changed occurrences whose task is not here.
  for (const Instance& each : instances_) {
    if (FAILED(hr)) break;
    if (each.uid.empty()) {
      hr = Give(ReadAt(each.place).task, nullptr, visit);
    } else if (!uids_.count(each.uid)) {
      const std::vector<Place>& all = occurrences_.at(each.uid);
      if (all.front().offset != each.place.offset) continue;
      std::vector<Place> rest(all.begin() + 1, all.end());
      hr = Give(ReadAt(each.place).task, &rest, visit);
    }
  }
  return hr;
}

bool ParseTasks(const std::string& text, std::vector<FullTask>* tasks, std::string* error) {
  TaskFile file(text);
  if (!file.Check(error)) return false;
  return SUCCEEDED(file.ForEach([&](FullTask&& task) {
    tasks->push_back(std::move(task));
    return S_OK;
  }));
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
