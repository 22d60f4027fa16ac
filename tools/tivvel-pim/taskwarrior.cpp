/*
 * Turns the JSON array that Taskwarrior exports into the store's task records, in one pass over
 * the array. Each object is sorted by its status first, so skipped ones leave before their other
 * fields are read; the rest have their fields converted and are appended to the caller's list.
 * Occurrences of one recurring series are merged on the way, through a map from the parent's uuid
 * to the place of the task that stands for it. Tasks skipped or altered are tallied by reason in
 * the same result, and the first unusable value ends the run with an error.
 */
#include "taskwarrior.h"
#include <ctime>
#include "ipc/json.h"
#include "kernel/utf.h"
#include "pim/local_day.h"
#include "task_text.h"

namespace tool {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;
namespace json = tivvel::device::json;

namespace {

// "20261231T000000Z", as Taskwarrior writes every date: the local day of
// that moment.
std::optional<DATE> DayOfStamp(const std::u16string& stamp) {
  // The length test rules out trailing text, which sscanf alone would accept: the example stamp is
  // 4+2+2+1+2+2+2+1 = 16 characters.
  std::string text = ToUtf8(stamp);
  int year, month, day, hour, minute, second;
  char t, z;
  if (text.size() != 16 ||
      std::sscanf(text.c_str(), "%4d%2d%2d%c%2d%2d%2d%c", &year, &month, &day, &t, &hour, &minute, &second, &z) != 8 ||
      t != 'T' || z != 'Z')
    return std::nullopt;
  return pim::LocalDayOfUtc(year, month, day, hour, minute, second);
}

struct Recurrence {
  // Rows with fewer than six spellings end in null pointers, which RecurrenceOf has to step over
  // before comparing.
  const char* names[6];
  LONG value;
};
// Taskwarrior's durations that name one of the store's recurrences.
constexpr Recurrence kRecurrences[] = {
    {{"daily", "day", "1day", "1d", "1days"}, olRecursDaily},
    {{"weekly", "week", "1week", "1w", "1wk", "7d"}, olRecursWeekly},
    {{"monthly", "month", "1month", "1mo", "1mth"}, olRecursMonthly},
    {{"yearly", "year", "annual", "1year", "1y", "1yr"}, olRecursYearly},
};

// Compares whole spellings, case included: "1wk" gives olRecursWeekly, while "2wk" or "Weekly"
// gives nullopt and the caller keeps the task without a recurrence.
std::optional<LONG> RecurrenceOf(const std::string& recur) {
  for (const Recurrence& r : kRecurrences)
    for (const char* name : r.names)
      if (name && recur == name) return r.value;
  return std::nullopt;
}

// A missing field and one of another type both read as "", so callers need no null checks; a task
// without a status therefore fails the status test below.
std::string Text(const json::Value* value) { return value && value->IsString() ? ToUtf8(value->string) : ""; }

}  // namespace

bool ParseTaskwarrior(const std::string& text, ImportedTasks* imported, std::string* error) {
  std::string why;
  std::optional<json::Value> root = json::Parse(text, why);
  if (!root) {
    *error = "not the JSON of \"task export\": " + why;
    return false;
  }
  if (root->type != json::Value::Type::Array) {
    *error = "\"task export\" writes a JSON array of tasks";
    return false;
  }
  // The pending occurrence of each recurring task that carries its
  // recurrence: the one due first. parent uuid -> index into tasks.
  std::map<std::string, size_t> occurrences;
  // Counts every array element from 1, skipped ones too, so the number in an error is the
  // element's position in the export.
  int number = 0;
  for (const json::Value& task : root->array) {
    ++number;
    auto fail = [&](const std::string& problem) {
      *error = "task " + std::to_string(number) + ": " + problem;
      return false;
    };
    if (task.type != json::Value::Type::Object) return fail("not a JSON object");
    ++imported->read;
    std::string status = Text(task.Get("status"));
    if (status == "deleted") {
      ++imported->skipped["deleted"];
      continue;
    }
    if (status == "recurring") {
      ++imported->skipped["the template of a recurring task (its pending occurrence is imported)"];
      continue;
    }
    if (status != "pending" && status != "waiting" && status != "completed")
      return fail("status \"" + status + "\" is none of pending, waiting, completed, deleted, recurring");
    pim::TaskRecord record;
    pim::TaskFields& f = record.fields;
    f.subject = FromUtf8(Text(task.Get("description")));
    f.complete = status == "completed";
    std::string priority = Text(task.Get("priority"));
    f.importance = priority == "H" ? olImportanceHigh : priority == "L" ? olImportanceLow : olImportanceNormal;

    struct DateField {
      const char* name;
      DATE* target;
    } dates[] = {{"due", &f.due}, {"wait", &f.start}, {"scheduled", &f.start}, {"end", &record.completed}};
    // An absent field leaves its target as it was, but one that is present and unreadable fails
    // the import, even "end" on an open task.
    for (const DateField& d : dates) {  // scheduled after wait: it wins
      const json::Value* value = task.Get(d.name);
      if (!value) continue;
      auto day = value->IsString() ? DayOfStamp(value->string) : std::nullopt;
      if (!day) return fail(std::string(d.name) + " is not a date the store keeps");
      *d.target = *day;
    }
    // An open task may still carry an "end"; its day is dropped here so that only complete tasks
    // keep one.
    if (!f.complete) record.completed = NO_DATE;

    std::vector<std::string> names;
    if (std::string project = Text(task.Get("project")); !project.empty()) names.push_back(project);
    if (const json::Value* tags = task.Get("tags"))
      for (const json::Value& tag : tags->array) names.push_back(Text(&tag));
    f.categories = CategoryList(names);

    std::string note;
    if (const json::Value* annotations = task.Get("annotations"))
      for (const json::Value& annotation : annotations->array) {
        const json::Value* entry = annotation.Get("entry");
        auto day = entry && entry->IsString() ? DayOfStamp(entry->string) : std::nullopt;
        // An annotation with a missing or unreadable entry keeps its text without a day, unlike
        // the task's own dates, which fail the import.
        note += (note.empty() ? "" : "\n") + (day ? FormatDay(*day) + " " : "") + Text(annotation.Get("description"));
      }
    f.note = FromUtf8(note);

    std::string recur = Text(task.Get("recur"));
    std::string parent = Text(task.Get("parent"));
    // Completed occurrences stay out of the map, so a finished one never stands for the series.
    if (!recur.empty() && !f.complete) {
      auto recurrence = RecurrenceOf(recur);
      if (!recurrence) {
        ++imported->changed["kept without its recurrence (only daily, weekly, monthly and yearly are kept)"];
      } else if (!parent.empty() && occurrences.count(parent)) {
        // One task stands for the series: the occurrence due first.
        pim::FullTask& kept = imported->tasks[occurrences[parent]];
        ++imported->skipped["a later occurrence of a recurring task"];
        // An occurrence without a due day never displaces the kept one. With due days 8 and then 1
        // January, the second takes over the first's place and one skip is counted.
        if (f.due != NO_DATE && kept.record.fields.due > f.due) {
          kept = {record, {Text(task.Get("uuid")), 0, 0, 0, {}}};
          // The whole entry, uuid included, was just replaced by a record whose recurrence was not
          // yet set, so it is set again.
          kept.record.fields.recurrence = *recurrence;
        }
        continue;
      } else {
        f.recurrence = *recurrence;
        // Taken before the push_back below, the size is the index this task will get; it stays
        // valid because entries are only appended or replaced in place.
        if (!parent.empty()) occurrences[parent] = imported->tasks.size();
      }
    }
    imported->tasks.push_back({record, {Text(task.Get("uuid")), 0, 0, 0, {}}});
  }
  return true;
}

}  // namespace tool
