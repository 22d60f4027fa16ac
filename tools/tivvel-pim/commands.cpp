/*
 * Dispatches one parsed command line and carries out the commands on tasks, trash, databases and
 * whole stores. RunCommand matches the leading words against a table, wraps the invocation in a
 * Command that skips those words, and returns the handler's exit code. Handlers print results to
 * stdout and send errors to stderr through Report. Import and demo write inside one transaction
 * whose body may run again, so that body must be repeatable. A new option has to be listed both in
 * the sets here and in the handler's Allow call.
 */
#include "commands.h"
#include "command.h"
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include "date_words.h"
#include "mapped_file.h"
#include "pim/vtodo.h"
#include "kernel/utf.h"
#include "pim/store_copy.h"
#include "progress.h"
#include "sync_commands.h"
#include "task_filter.h"
#include "task_text.h"
#include "taskwarrior.h"
#include "todo_txt.h"

namespace tool {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;

// Gives words for the failures named here; other codes come out in hex so that they can still be
// looked up, E_FAIL as "the store failed (0x80004005)". That text is 29 characters, well within
// the buffer.
std::string Describe(HRESULT hr) {
  if (hr == HRESULT_FROM_WIN32(ERROR_BUSY)) return "the store is busy: another program kept it locked too long";
  if (hr == STG_E_MEDIUMFULL) return "the store is full (no disk space left)";
  if (hr == E_ACCESSDENIED) return "the store cannot be written (read-only)";
  if (hr == E_INVALIDARG) return "a value is out of range";
  char text[64];
  std::snprintf(text, sizeof text, "the store failed (0x%08X)", static_cast<unsigned>(hr));
  return text;
}

namespace {

// Holds for all commands alike; whether an option applies to the one at hand is decided later by
// Allow. A name belongs either here or in kFlags, since Command looks for it in values or in
// flags, not in both.
const std::set<std::string> kValueOptions = {"--store",    "--importance", "--categories", "--start",  "--due",
                                             "--recurrence", "--note",     "--subject",    "--output",
                                             "--due-before", "--category", "--text",       "--from",   "--to",
                                             "--user", "--password-file", "--password-command", "--ca-file",
                                             "--interval"};
const std::set<std::string> kFlags = {"--json",    "--complete",  "--incomplete", "--no-start", "--no-due",
                                      "--help",    "--pending",   "--completed",  "--overdue",  "--force",
                                      "--force-delete", "--watch"};

// The options that "tasks add" accepts, and the base that "tasks set" extends. --subject is absent
// because add takes the subject as its operand, and the options that clear a date or a completion
// are left to set.
const std::set<std::string> kTaskFieldOptions = {"--importance", "--categories", "--start", "--due",
                                                 "--recurrence", "--note",       "--complete"};

int TasksList(Command& c) {
  if (!c.Allow({"--json", "--pending", "--completed", "--overdue", "--due-before", "--category", "--text"}) ||
      !c.Operands(0))
    return c.Exit();
  // Usage returns false, which as an int would be 0, the code for success; the comma operator
  // drops it and returns kUsage instead.
  if (c.Flag("--pending") && c.Flag("--completed")) return c.Usage("--pending and --completed together"), kUsage;
  TaskFilter filter;
  filter.pending = c.Flag("--pending");
  filter.completed = c.Flag("--completed");
  filter.overdue = c.Flag("--overdue");
  if (c.Value("--due-before")) {
    bool bad;
    filter.dueBefore = c.Date("--due-before", &bad);
    // Date sets bad whenever it returns nothing, and bad is read only then: exit 1 for a
    // well-formed date the store does not keep, 2 for a form that is not accepted.
    if (!filter.dueBefore) return bad ? kFailed : kUsage;
  }
  if (const std::string* v = c.Value("--category")) filter.category = FromUtf8(*v);
  if (const std::string* v = c.Value("--text")) filter.text = FromUtf8(*v);
  auto store = c.Open();
  if (!store) return kFailed;
  std::vector<pim::FullTask> tasks;
  if (HRESULT hr = store->AllTasksInFull(&tasks); FAILED(hr)) return c.Failed(hr);
  DATE today = pim::Today();
  std::erase_if(tasks, [&](const pim::FullTask& task) { return !Matches(filter, task.record, today); });
  SortAsTheList(&tasks);
  if (c.Flag("--json")) {
    std::cout << "[";
    for (size_t i = 0; i < tasks.size(); ++i) std::cout << (i ? ",\n " : "") << TaskJson(tasks[i]);
    std::cout << "]\n";
  } else {
    for (const auto& task : tasks) std::cout << TaskLine(task.record) << "\n";
  }
  return kDone;
}

int TasksShow(Command& c) {
  LONG oid;
  // The order matters: Oid reads Operand(0) without a bounds check, so Operands(1) has to have
  // succeeded first. Each of these reports its own error through Usage, which makes Exit return 2,
  // and the short circuit stops at the first so that only one message appears.
  if (!c.Allow({"--json"}) || !c.Operands(1) || !c.Oid(0, &oid)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  pim::FullTask task;
  if (HRESULT hr = store->GetTask(oid, &task.record, &task.interchange); FAILED(hr)) return c.Failed(hr, oid);
  std::cout << (c.Flag("--json") ? TaskJson(task) + "\n" : TaskDetails(task));
  return kDone;
}

// Builds the new task from default fields, the operand as subject and the options on top. The mask
// that TaskOptions fills is not used here, because CreateTask takes the fields as a whole.
int TasksAdd(Command& c) {
  if (!c.Allow(kTaskFieldOptions) || !c.Operands(1)) return c.Exit();
  pim::TaskFields fields;
  fields.subject = FromUtf8(c.Operand(0));
  unsigned mask = 0;
  bool bad;
  // bad parts the two kinds of failure: --importance urgent exits with 1 as a bad value, while a
  // date in no accepted form exits with 2.
  if (!c.TaskOptions(&fields, &mask, &bad)) return bad ? kFailed : kUsage;
  auto store = c.Open();
  if (!store) return kFailed;
  LONG oid = 0;
  if (HRESULT hr = store->CreateTask(fields, &oid); FAILED(hr)) return c.Failed(hr);
  std::cout << oid << "\n";
  return kDone;
}

// Changes only the fields named by options: TaskOptions sets a bit for each one it fills, and the
// store is given that mask with the fields. Fields without a bit merely hold their defaults here,
// so passing a wider mask would overwrite stored values.
int TasksSet(Command& c) {
  std::set<std::string> allowed = kTaskFieldOptions;
  allowed.insert({"--subject", "--incomplete", "--no-start", "--no-due"});
  LONG oid;
  if (!c.Allow(allowed) || !c.Operands(1) || !c.Oid(0, &oid)) return c.Exit();
  pim::TaskFields fields;
  unsigned mask = 0;
  bool bad;
  if (!c.TaskOptions(&fields, &mask, &bad)) return bad ? kFailed : kUsage;
  // Judged by the mask and not by the values, so clearing counts as a change: --no-due sets kDue
  // with NO_DATE, and an empty --note sets kNote.
  if (mask == 0) {
    c.Usage("nothing to change");
    return kUsage;
  }
  auto store = c.Open();
  if (!store) return kFailed;
  if (HRESULT hr = store->UpdateTask(oid, mask, fields, nullptr, nullptr); FAILED(hr)) return c.Failed(hr, oid);
  return kDone;
}

int TasksComplete(Command& c) {
  LONG oid;
  if (!c.Allow({}) || !c.Operands(1) || !c.Oid(0, &oid)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  pim::TaskFields fields;
  fields.complete = true;
  if (HRESULT hr = store->UpdateTask(oid, pim::kComplete, fields, nullptr, nullptr); FAILED(hr)) return c.Failed(hr, oid);
  return kDone;
}

int TasksDelete(Command& c) {
  LONG oid;
  if (!c.Allow({}) || !c.Operands(1) || !c.Oid(0, &oid)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  if (HRESULT hr = store->DeleteTask(oid); FAILED(hr)) return c.Failed(hr, oid);
  return kDone;
}

int Export(Command& c) {
  if (!c.Allow({"--output", "--to"}) || !c.Operands(0)) return c.Exit();
  std::string format = c.Value("--to") ? *c.Value("--to") : "icalendar";
  if (format != "icalendar" && format != "todo.txt") return c.Usage("--to is icalendar or todo.txt"), kUsage;
  // Opened before the output file, because opening that file truncates it: if the store cannot be
  // opened, an existing export stays as it was.
  auto store = c.Open();
  if (!store) return kFailed;
  const std::string* output = c.Value("--output");
  std::ofstream file;
  if (output) file.open(*output, std::ios::binary | std::ios::trunc);
  std::ostream& out = output ? file : std::cout;
  ProgressLine progress("exporting");
  // Not between the lines of the text itself on the terminal.
  bool showProgress = output || !isatty(STDOUT_FILENO);
  int notesLeftOut = 0;
  if (format == "icalendar") {
    auto forEach = [&](const std::function<void(const pim::FullTask&)>& visit) {
      return store->ForEachTaskInFull(visit);
    };
    HRESULT hr = pim::WriteTasks(forEach, out, [&](long done, long total) {
      if (showProgress) progress.Show(done, total, "tasks");
    });
    if (FAILED(hr)) return progress.Clear(), c.Failed(hr);
  } else {
    std::vector<pim::FullTask> tasks;
    if (HRESULT hr = store->AllTasksInFull(&tasks); FAILED(hr)) return c.Failed(hr);
    std::string text = ExportTodoTxt(tasks, &notesLeftOut);
    constexpr size_t kChunk = 1 << 16;
    // Written in pieces so that progress can be shown and a stream that fails ends the loop early.
    // With 150000 bytes the pieces are 65536, 65536 and 18928; the min keeps the last from reading
    // past the text.
    for (size_t at = 0; at < text.size() && out; at += kChunk) {
      out.write(text.data() + at, static_cast<std::streamsize>(std::min(kChunk, text.size() - at)));
      if (showProgress)
        progress.Show(static_cast<long>(std::min(at + kChunk, text.size()) / 1024),
                      static_cast<long>(text.size() / 1024), "KiB");
    }
  }
  progress.Clear();
  if (!out.flush()) return Report(kFailed, "cannot write " + (output ? *output : std::string("standard output")));
  // A warning and not a failure: Report prints it with kDone, its return value is dropped, and the
  // command still exits with 0.
  if (notesLeftOut)
    Report(kDone, std::to_string(notesLeftOut) + (notesLeftOut == 1 ? " note" : " notes") +
                      " not written: todo.txt has no place for one");
  return kDone;
}

// Describes counts by why: "2 deleted, 1 a later occurrence of ...".
std::string Reasons(const std::map<std::string, int>& counts) {
  std::string text;
  // Entries follow the map's order, sorted by the reason's text, and are joined with semicolons: 2
  // for "deleted" and 1 for "completed" give "1 completed; 2 deleted".
  for (const auto& [why, count] : counts) text += (text.empty() ? "" : "; ") + std::to_string(count) + " " + why;
  return text;
}

// Stores the tasks that each(store) hands store, all in one transaction or
// none (each runs again if the transaction starts again), and reports what
// was read, skipped and kept with a loss: count tasks in all.
using TaskSource = std::function<HRESULT(const std::function<HRESULT(const pim::FullTask&)>&)>;
// each has to yield the same tasks on every call, and count of them, since count is what the
// progress and the summary report and it is not checked against done.
int StoreImported(Command& c, const TaskSource& each, size_t count, const ImportedTasks& imported,
                  const std::string& source) {
  auto store = c.Open();
  if (!store) return kFailed;
  ProgressLine progress("importing");
  size_t done = 0;
  int updated = 0, unchanged = 0;
  HRESULT hr = store->InTransaction([&] {
    // Reset inside the body: after a restart the counts of the abandoned attempt would otherwise
    // be added to the new ones.
    done = updated = unchanged = 0;
    return each([&](const pim::FullTask& task) {
      LONG oid;
      pim::Store::Imported outcome;
      if (HRESULT step = store->ImportTask(task.record, task.interchange, &oid, &outcome); FAILED(step)) return step;
      updated += outcome == pim::Store::Imported::kUpdated;
      unchanged += outcome == pim::Store::Imported::kUnchanged;
      progress.Show(static_cast<long>(++done), static_cast<long>(count), "tasks");
      return S_OK;
    });
  });
  progress.Clear();
  if (FAILED(hr)) return Report(kFailed, source + ": " + Describe(hr) + "; nothing imported");
  std::cout << "imported " << count << (count == 1 ? " task" : " tasks");
  // Shown only when some tasks were known already: 5 tasks with 1 updated and 2 unchanged print
  // "imported 5 tasks (3 already here: 1 updated, 2 unchanged)".
  if (updated + unchanged)
    std::cout << " (" << updated + unchanged << " already here: " << updated << " updated, " << unchanged
              << " unchanged)";
  std::cout << "\n";
  int skipped = 0;
  for (const auto& entry : imported.skipped) skipped += entry.second;
  if (skipped || !imported.changed.empty()) {
    std::cout << "read " << imported.read << (imported.read == 1 ? " task" : " tasks") << ", skipped " << skipped;
    if (skipped) std::cout << ": " << Reasons(imported.skipped);
    std::cout << "\n";
  }
  for (const auto& [what, number] : imported.changed)
    std::cout << number << (number == 1 ? " task " : " tasks ") << what << "\n";
  return kDone;
}

// Picks the parser by --from, icalendar by default, and not by the file's name or content. Each
// path ends in a source function for StoreImported, which opens the store only after the whole
// input has been accepted.
int Import(Command& c) {
  if (!c.Allow({"--from"}) || !c.Operands(1)) return c.Exit();
  std::string format = c.Value("--from") ? *c.Value("--from") : "icalendar";
  if (format != "icalendar" && format != "taskwarrior" && format != "todo.txt")
    return c.Usage("--from is icalendar, taskwarrior or todo.txt"), kUsage;
  // "-" is standard input, as for other tools ("./-" names a file called "-").
  std::string source = c.Operand(0) == "-" ? "standard input" : c.Operand(0);
  MappedFile file;
  std::string error;
  if (!file.Open(c.Operand(0), &error)) return Report(kFailed, error);
  ImportedTasks imported;
  if (format == "icalendar") {
    // Read twice: checked whole before anything is stored, then stored task
    // by task, so that however large the file only one task is held.
    pim::TaskFile tasks(file.Text(), [&](size_t offset) { file.Passed(offset); });
    if (!tasks.Check(&error)) return Report(kFailed, source + ": " + error + "; nothing imported");
    imported.read = static_cast<int>(tasks.Count());
    // Holds tasks by reference, so tasks must outlive the StoreImported call. Each call runs
    // ForEach again from the start, as a restarted transaction needs.
    auto each = [&](const std::function<HRESULT(const pim::FullTask&)>& store) {
      return tasks.ForEach([&](pim::FullTask&& task) { return store(task); });
    };
    return StoreImported(c, each, tasks.Count(), imported, source);
  }
  std::string text(file.Text());
  bool parsed = format == "taskwarrior" ? ParseTaskwarrior(text, &imported, &error) : ParseTodoTxt(text, &imported, &error);
  if (!parsed) return Report(kFailed, source + ": " + error + "; nothing imported");
  auto each = [&](const std::function<HRESULT(const pim::FullTask&)>& store) {
    for (const pim::FullTask& task : imported.tasks)
      if (HRESULT hr = store(task); FAILED(hr)) return hr;
    return S_OK;
  };
  return StoreImported(c, each, imported.tasks.size(), imported, source);
}

int Backup(Command& c) {
  if (!c.Allow({"--force"}) || !c.Operands(1)) return c.Exit();
  const std::string& target = c.Operand(0);
  // access with F_OK tests existence alone, so a target that cannot be read is refused as well.
  // The flag is also passed on to BackupStore below.
  if (!c.Flag("--force") && access(target.c_str(), F_OK) == 0)
    return Report(kFailed, target + " exists (--force replaces it)");
  std::string message;
  ProgressLine progress("backing up");
  auto shown = [&](int copied, int total) { progress.Show(copied, total, "pages"); };
  bool done = pim::BackupStore(c.StorePath(), target, c.Flag("--force"), shown, &message);
  progress.Clear();
  if (!done) return Report(kFailed, message);
  std::cout << "backed up " << c.StorePath() << " to " << target << "\n";
  return kDone;
}

int Restore(Command& c) {
  if (!c.Allow({}) || !c.Operands(1)) return c.Exit();
  std::string keptAs, message;
  if (!pim::RestoreStore(c.StorePath(), c.Operand(0), &keptAs, &message)) return Report(kFailed, message);
  std::cout << "restored " << c.Operand(0) << "; the store as it was is kept in " << keptAs << "\n";
  return kDone;
}

int TrashList(Command& c) {
  if (!c.Allow({"--json"}) || !c.Operands(0)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  std::vector<pim::TrashedTask> trash;
  if (HRESULT hr = store->ListTrash(&trash); FAILED(hr)) return c.Failed(hr);
  if (c.Flag("--json")) {
    std::cout << "[";
    for (size_t i = 0; i < trash.size(); ++i) {
      std::string task = TaskJson(trash[i].task);
      // Relies on TaskJson ending in "}" with nothing after it, not even a newline. Text such as
      // {"oid": 3} becomes {"oid": 3, "deleted": "...", "conflict": null}, the brace being put
      // back by the output below.
      task.pop_back();   // its closing brace: "deleted" goes in
      // A version that lost a sync's conflict: whose sync, and the task it lost to.
      std::string conflict = trash[i].conflictAccount.empty()
                                 ? "null"
                                 : "{\"account\": " + JsonString(trash[i].conflictAccount) +
                                       ", \"of\": " + JsonString(trash[i].conflictOf) + "}";
      std::cout << (i ? ",\n " : "") << task << ", \"deleted\": \"" << FormatInstant(trash[i].deleted)
                << "\", \"conflict\": " << conflict << "}";
    }
    std::cout << "]\n";
  } else {
    for (const auto& t : trash) {
      std::cout << t.task.record.oid << "\t" << FormatInstant(t.deleted) << "\t" << ToUtf8(t.task.record.fields.subject);
      if (!t.conflictAccount.empty()) std::cout << "\tconflict copy (" << t.conflictAccount << ")";
      std::cout << "\n";
    }
  }
  return kDone;
}

int TrashRestore(Command& c) {
  LONG oid;
  if (!c.Allow({}) || !c.Operands(1) || !c.Oid(0, &oid)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  HRESULT hr = store->RestoreTask(oid);
  // This code and the next are answered before the general case: Failed(hr) would pass them to
  // Describe, which has no words for either and would print a hex code.
  if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return Report(kFailed, "no task with oid " + std::to_string(oid) + " in the trash");
  if (hr == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
    return Report(kFailed, "task " + std::to_string(oid) + " was made again meanwhile (the same UID is in the store): "
                           "delete that one first to restore this one");
  if (FAILED(hr)) return c.Failed(hr);
  return kDone;
}

int TrashEmpty(Command& c) {
  if (!c.Allow({}) || !c.Operands(0)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  int removed = 0;
  if (HRESULT hr = store->EmptyTrash(&removed); FAILED(hr)) return c.Failed(hr);
  std::cout << "removed " << removed << (removed == 1 ? " task" : " tasks") << " from the trash\n";
  return kDone;
}

int DbList(Command& c) {
  if (!c.Allow({}) || !c.Operands(0)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  std::vector<pim::DatabaseInfo> databases;
  if (HRESULT hr = store->ListDatabases(&databases); FAILED(hr)) return c.Failed(hr);
  for (const auto& db : databases) std::cout << db.oid << "\t" << ToUtf8(db.name) << "\t" << db.records << "\n";
  return kDone;
}

int DbWrite(Command& c) {
  if (!c.Allow({}) || !c.Operands(1)) return c.Exit();
  std::u16string name = FromUtf8(c.Operand(0));
  // size() counts UTF-16 units, so a character outside the basic plane counts as two. The >= makes
  // CEDB_MAXDBASENAMELEN - 1 the longest name, as the message says.
  if (name.empty() || name.size() >= CEDB_MAXDBASENAMELEN)
    return Report(kFailed, "a database name has 1 to " + std::to_string(CEDB_MAXDBASENAMELEN - 1) + " characters");
  if (name == pim::kTasksDatabase) return Report(kFailed, "use \"tasks add\" to write to the Tasks Database");
  auto store = c.Open();
  if (!store) return kFailed;
  LONG oid = 0;
  if (HRESULT hr = store->WriteRecord(name, u"", &oid); FAILED(hr)) return c.Failed(hr);
  std::cout << oid << "\n";
  return kDone;
}

int Demo(Command& c) {
  if (!c.Allow({}) || !c.Operands(0)) return c.Exit();
  auto store = c.Open();
  if (!store) return kFailed;
  // Fixed before the transaction, so that all samples, and a body that runs again, count from the
  // same day.
  DATE today = pim::Today();
  struct Sample {
    const char16_t* subject;
    LONG importance;
    const char16_t* categories;
    double start, due;   // days from today; NO_DATE for none
    LONG recurrence;
    bool complete;
    const char16_t* note;
  } samples[] = {
      {u"Renew passport", olImportanceHigh, u"Personal", -10, 5, olRecursNone, false, u"Photos first"},
      {u"Call the plumber", olImportanceHigh, u"Home", NO_DATE, -1, olRecursNone, false, u""},
      {u"Quarterly report", olImportanceHigh, u"Work", -3, 4, olRecursNone, false, u"Figures from Anna"},
      {u"Water the plants", olImportanceNormal, u"Home", 0, 0, olRecursWeekly, false, u""},
      {u"Book dentist", olImportanceNormal, u"Personal, Health", NO_DATE, NO_DATE, olRecursNone, false, u""},
      {u"Team lunch", olImportanceNormal, u"Work", 7, 7, olRecursNone, false, u"Thai place"},
      {u"Pay rent", olImportanceNormal, u"Home, Finance", -2, 1, olRecursMonthly, false, u""},
      {u"Read \u00c9mile Zola", olImportanceLow, u"Personal", NO_DATE, NO_DATE, olRecursNone, false, u""},
      {u"Clean the garage", olImportanceLow, u"Home", 14, 30, olRecursNone, false, u""},
      {u"Send invoices", olImportanceNormal, u"Work, Finance", -7, -5, olRecursNone, true, u""},
      {u"Birthday card for Sam", olImportanceNormal, u"", 20, 25, olRecursYearly, false, u""},
      {u"Back up the laptop", olImportanceLow, u"", -1, NO_DATE, olRecursNone, false, u"External disk"},
  };
  HRESULT hr = store->InTransaction([&] {
    for (const Sample& s : samples) {
      pim::TaskFields f;
      f.subject = s.subject;
      f.importance = s.importance;
      f.categories = s.categories;
      // NO_DATE is a marker and not an offset, so it is tested before the addition. For the first
      // sample, -10 and 5 give a start ten days ago and a due date five days ahead.
      f.start = s.start == NO_DATE ? NO_DATE : today + s.start;
      f.due = s.due == NO_DATE ? NO_DATE : today + s.due;
      f.recurrence = s.recurrence;
      f.complete = s.complete;
      f.note = s.note;
      LONG oid;
      if (HRESULT step = store->CreateTask(f, &oid); FAILED(step)) return step;
    }
    return S_OK;
  });
  if (FAILED(hr)) return c.Failed(hr);
  std::cout << "added " << std::size(samples) << " sample tasks\n";
  return kDone;
}

}  // namespace

bool TakesValue(const std::string& option) { return kValueOptions.count(option) != 0; }
bool IsFlag(const std::string& option) { return kFlags.count(option) != 0; }

int Report(int code, const std::string& message) {
  std::cerr << "tivvel-pim: " << message << "\n";
  return code;
}

// Tries the entries from top to bottom and runs the first that fits. For "tasks show 12" two words
// are consumed, so Operand(0) is "12"; for "export", whose name is null, one is.
int RunCommand(const Invocation& invocation) {
  // The order counts for "sync": an entry with a null name accepts any second word, so {"sync",
  // nullptr} has to follow the named ones or it would take "sync add" with "add" as an operand.
  struct Entry {
    const char* group;
    const char* name;   // null: the group is the command
    int (*run)(Command&);
  } entries[] = {
      {"tasks", "list", TasksList},       {"tasks", "show", TasksShow},     {"tasks", "add", TasksAdd},
      {"tasks", "set", TasksSet},         {"tasks", "complete", TasksComplete}, {"tasks", "delete", TasksDelete},
      {"export", nullptr, Export},        {"import", nullptr, Import},      {"db", "list", DbList},
      {"db", "write", DbWrite},           {"demo", nullptr, Demo},          {"backup", nullptr, Backup},
      {"restore", nullptr, Restore},      {"trash", "list", TrashList},     {"trash", "restore", TrashRestore},
      {"trash", "empty", TrashEmpty},     {"sync", "add", SyncAdd},         {"sync", "remove", SyncRemove},
      {"sync", "list", SyncList},         {"sync", "status", SyncStatus},   {"sync", nullptr, SyncRun},
  };
  const auto& words = invocation.words;
  if (words.empty()) return Report(kUsage, "no command given (see tivvel-pim --help)");
  for (const Entry& e : entries) {
    if (words[0] != e.group) continue;
    // The size test comes first because words[1] does not exist for a bare "tasks"; such a group
    // with no null entry falls through to the unknown command message.
    if (e.name && (words.size() < 2 || words[1] != e.name)) continue;
    Command command(invocation);
    command.Consume(e.name ? 2 : 1);
    return e.run(command);
  }
  return Report(kUsage, "unknown command \"" + words[0] + (words.size() > 1 ? " " + words[1] : "") +
                            "\" (see tivvel-pim --help)");
}

}  // namespace tool
