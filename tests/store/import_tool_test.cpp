// tivvel-pim imports from Taskwarrior and todo.txt, from files that those
// programs (Debian's taskwarrior and todotxt-cli) write in the test, each
// kept in a private HOME; and todo.txt written back, read by todo.txt-cli.
#include <ctime>
#include <regex>
#include "tool_fixture.h"

class ImportToolTest : public ToolTest {
 public:
  // The base SetUp runs first because the home folder is made inside folder_, and the directory
  // must exist before HOME points to it.
  void SetUp() override {
    ToolTest::SetUp();
    home_ = folder_ + "/home";
    std::filesystem::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    // Far east of UTC: Taskwarrior keeps a due day as the UTC moment its
    // local midnight is, which falls on the day before in UTC.
    SetZone("Pacific/Kiritimati");
  }
  // Runs a program of the other tool that must succeed; its output.
  std::string Other(const std::string& program, std::vector<std::string> args) {
    // A failed program is reported but does not stop the test; whatever it printed is still
    // returned to the caller.
    ToolResult r = RunProgram(program, args, folder_);
    EXPECT_EQ(r.exit, 0) << program << " " << (args.empty() ? "" : args[0]) << ": " << r.err << r.out;
    return r.out;
  }
  // The one listed task with this subject, as JSON without its oid.
  std::string Task(const std::string& listing, const std::string& subject) {
    // Finds the quoted subject and widens to the nearest braces on both sides, which works while a
    // task's JSON has no nested object and its texts hold no braces. A missing task gives a
    // readable marker, so the comparison that fails names the subject.
    size_t at = listing.find("\"subject\": " + JsonQuoted(subject));
    if (at == std::string::npos) return "(no task " + subject + ")";
    size_t start = listing.rfind('{', at), end = listing.find("}", at);
    std::string task = WithoutOids(listing.substr(start, end - start + 1));
    // The fields the other program gave, without the store's own identity and times.
    task = std::regex_replace(WithoutUids(task), std::regex("\"rule\": null, "), "");
    // The three fields are cut as one run, so they have to stay next to each other and in this
    // order in the listing.
    task = std::regex_replace(task, std::regex(", \"created\": \"[^\"]*\", \"modified\": \"[^\"]*\", \"sequence\": [0-9]+"), "");
    // If cutting the leading oid leaves a stray comma, as in "{, " before the subject, those three
    // characters become a plain brace again.
    return task.rfind("{, ", 0) == 0 ? "{" + task.substr(3) : task;
  }
  // todo.txt carries no UID: a task read back from it has a new one.
  static std::string WithoutUids(const std::string& json) {
    return std::regex_replace(json, std::regex("\"uid\": \"[^\"]*\", "), "");
  }
  // The uid of the task with this subject.
  std::string UidOf(const std::string& listing, const std::string& subject) {
    // The lookup is the same as in Task, but on the raw listing, since Task has the uid removed.
    size_t at = listing.find("\"subject\": " + JsonQuoted(subject));
    if (at == std::string::npos) return "(no task " + subject + ")";
    size_t start = listing.rfind('{', at);
    return JsonField(listing.substr(start, listing.find('}', at) - start), "uid");
  }
  static std::string JsonQuoted(const std::string& text) {
    // Escapes double quotes alone, which is enough for the subjects used here; a backslash or a
    // line break in a subject would need more.
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
  }
  // "completed: DAY" of the task with this subject.
  std::string CompletedOf(const std::string& subject) {
    // Takes the oid from the first line of the filtered list, up to its tab, and asks for that
    // task in full. The label "completed: " is 11 characters long and the day after it 10.
    for (const char* status : {"--completed"}) {
      std::string listing = Ok({"tasks", "list", status, "--text", subject});
      std::string oid = listing.substr(0, listing.find('\t'));
      std::string shown = Ok({"tasks", "show", oid});
      size_t at = shown.find("completed: ");
      return shown.substr(at + 11, 10);
    }
    return "";
  }
  // Converts in the zone that SetUp chose. Kiritimati is 14 hours ahead of UTC, so 2026-12-31
  // 10:00 UTC is already 2027-01-01 there, and a day taken straight from the UTC text would be
  // wrong.
  static std::string LocalDay(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
  }
  std::string home_;
};

TEST_F(ImportToolTest, TaskwarriorsExportKeepsEveryFieldTheStoreHas) {
  // Both variables point into the private home, so no configuration or task data of the person
  // running the test is read or changed.
  setenv("TASKRC", (home_ + "/taskrc").c_str(), 1);
  setenv("TASKDATA", (home_ + "/task").c_str(), 1);
  // The temporary stream closes at the end of the statement, so the whole file is on disk before
  // the first program runs. With confirmation off, the later delete cannot wait for an answer.
  std::ofstream(home_ + "/taskrc") << "confirmation=off\nverbose=nothing\nrecurrence.confirmation=no\n";
  const std::string task = "/usr/bin/task";
  // Fills each field that has a counterpart in the store. The tag +monthly is there to show that a
  // tag named like a period stays a category and does not make the task recur.
  Other(task, {"add", "Pay rent", "project:Home.Finance", "priority:H", "+bills", "+monthly", "due:2026-12-31",
               "scheduled:2026-12-20"});
  Other(task, {"1", "annotate", "first note"});
  Other(task, {"1", "annotate", "second: see mail"});
  Other(task, {"add", "Water plants", "due:2026-12-26", "recur:weekly"});
  // A task with no scheduled day but a wait day: the wait day is expected as its start further
  // down.
  Other(task, {"add", "Later", "wait:2027-01-10", "priority:L"});
  Other(task, {"add", "Done one", "priority:M", "+x"});
  Other(task, {"add", "Deleted one"});
  Other(task, {"add", "Quote \"x\" \u00e9, too"});
  Other(task, {"add", "Fortnightly", "due:2026-12-28", "recur:biweekly"});
  Other(task, {"add", "Monthly bill", "due:2026-10-05", "recur:monthly"});  // occurrences made up to today
  // Exported once before completing and deleting, to learn the uuids: they name a task for good,
  // while the short numbers can be given out anew.
  std::string list = Other(task, {"export"});
  std::string doneUuid, deletedUuid;
  for (const char* subject : {"Done one", "Deleted one"}) {
    // Searches for the uuid after the description, so it belongs to the same task as long as the
    // export puts uuid later in the object. The offset 8 is the length of the key with its quotes
    // and colon, and 36 that of a uuid.
    size_t at = list.find(std::string("\"description\":\"") + subject + "\"");
    size_t uuid = list.find("\"uuid\":\"", at);
    ASSERT_NE(uuid, std::string::npos);
    (std::string(subject) == "Done one" ? doneUuid : deletedUuid) = list.substr(uuid + 8, 36);
  }
  Other(task, {doneUuid, "done"});
  Other(task, {deletedUuid, "delete"});
  std::string exported = Other(task, {"export"});
  Write("tw.json", exported);
  // The completion moment is read from the export, not from the clock, so a run that crosses
  // midnight still agrees. Its 16 characters have the form 20261224T233000Z.
  size_t end = exported.find("\"end\":\"", exported.find("\"description\":\"Done one\""));
  std::tm doneAt{}, annotatedAt{};
  strptime(exported.substr(end + 7, 16).c_str(), "%Y%m%dT%H%M%SZ", &doneAt);
  size_t annotated = exported.find("\"annotations\":[{\"entry\":\"");
  ASSERT_NE(annotated, std::string::npos) << exported;
  strptime(exported.substr(annotated + 25, 16).c_str(), "%Y%m%dT%H%M%SZ", &annotatedAt);
  // The stamp is in UTC, so timegm and not mktime turns it into a moment; LocalDay then gives the
  // day that the import should put before the note.
  std::string noteDay = LocalDay(timegm(&annotatedAt));  // the second note a moment after the first

  ToolResult r = Run({"import", "--from", "taskwarrior", "-"}, folder_ + "/tw.json");
  ASSERT_EQ(r.exit, 0) << r.err;
  // Seven of the eight added descriptions arrive, the deleted one being skipped. Templates and
  // later occurrences are extra records in the export and must not add to the count.
  EXPECT_NE(r.out.find("imported 7 tasks\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(", skipped "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 deleted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("the template of a recurring task"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("a later occurrence of a recurring task"), std::string::npos) << r.out;
  // The biweekly task is the one meant: it keeps its due day but comes in as a single task.
  EXPECT_NE(r.out.find("1 task kept without its recurrence"), std::string::npos) << r.out;

  std::string listing = Ok({"tasks", "list", "--json"});
  // The project comes first among the categories and the tags follow. Scheduled becomes the start,
  // priority H becomes high, and each annotation becomes a note line led by its local day.
  EXPECT_EQ(Task(listing, "Pay rent"),
            "{\"subject\": \"Pay rent\", \"categories\": \"Home.Finance, bills, monthly\", \"importance\": \"high\", "
            "\"start\": \"2026-12-20\", \"due\": \"2026-12-31\", \"complete\": false, \"recurring\": false, "
            "\"recurrence\": null, \"note\": \"" +
                noteDay + " first note\\n" + noteDay + " second: see mail\"}");
  EXPECT_EQ(Task(listing, "Water plants"),
            "{\"subject\": \"Water plants\", \"categories\": \"\", \"importance\": \"normal\", \"start\": null, "
            "\"due\": \"2026-12-26\", \"complete\": false, \"recurring\": true, \"recurrence\": \"weekly\", "
            "\"note\": \"\"}");
  EXPECT_EQ(Task(listing, "Later"),
            "{\"subject\": \"Later\", \"categories\": \"\", \"importance\": \"low\", \"start\": \"2027-01-10\", "
            "\"due\": null, \"complete\": false, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");
  // Priority M and no priority at all both come out as normal.
  EXPECT_EQ(Task(listing, "Done one"),
            "{\"subject\": \"Done one\", \"categories\": \"x\", \"importance\": \"normal\", \"start\": null, "
            "\"due\": null, \"complete\": true, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");
  EXPECT_EQ(CompletedOf("Done one"), LocalDay(timegm(&doneAt)));
  EXPECT_EQ(Task(listing, "Quote \"x\" \u00e9, too"),
            "{\"subject\": \"Quote \\\"x\\\" \u00e9, too\", \"categories\": \"\", \"importance\": \"normal\", "
            "\"start\": null, \"due\": null, \"complete\": false, \"recurring\": false, \"recurrence\": null, "
            "\"note\": \"\"}");
  EXPECT_EQ(
      Task(listing, "Fortnightly"),
      "{\"subject\": \"Fortnightly\", \"categories\": \"\", \"importance\": \"normal\", \"start\": null, "
      "\"due\": \"2026-12-28\", \"complete\": false, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");
  // Of the occurrences made so far, the one due first stands for the series.
  EXPECT_EQ(Task(listing, "Monthly bill"),
            "{\"subject\": \"Monthly bill\", \"categories\": \"\", \"importance\": \"normal\", \"start\": null, "
            "\"due\": \"2026-10-05\", \"complete\": false, \"recurring\": true, \"recurrence\": \"monthly\", "
            "\"note\": \"\"}");
  EXPECT_EQ(listing.find("Deleted one"), std::string::npos);
  // Each task keeps Taskwarrior's uuid as its UID, so a second import updates.
  size_t payRent = exported.find("\"description\":\"Pay rent\"");
  // Looks in the file for the uuid that follows the description Pay rent, to compare it with the
  // UID the store now shows.
  size_t uuid = exported.find("\"uuid\":\"", payRent);
  ASSERT_NE(uuid, std::string::npos);
  EXPECT_EQ(UidOf(listing, "Pay rent"), exported.substr(uuid + 8, 36));
  // The same bytes, this time by file name instead of standard input. All seven match by UID, and
  // the listing that follows has to be identical down to oids, times and sequence numbers.
  ToolResult again = Run({"import", "--from", "taskwarrior", folder_ + "/tw.json"});
  ASSERT_EQ(again.exit, 0) << again.err;
  EXPECT_NE(again.out.find("imported 7 tasks (7 already here: 0 updated, 7 unchanged)"), std::string::npos)
      << again.out;
  EXPECT_EQ(Ok({"tasks", "list", "--json"}), listing);

  // A task that cannot be read: nothing of the file is imported.
  std::string broken = exported;
  size_t due = broken.find("\"due\":\"", broken.find("Pay rent"));
  // The replacement has the same 16 characters as the stamp it overwrites, so the JSON stays well
  // formed and the date alone is at fault.
  broken.replace(due + 7, 16, "2026-12-26 00:00");
  Write("broken.json", broken);
  ToolResult refused = Run({"import", "--from", "taskwarrior", folder_ + "/broken.json"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("due is not a date the store keeps; nothing imported"), std::string::npos) << refused.err;
  // Valid JSON of the wrong shape: a single object where a list of tasks is expected.
  Write("other.json", "{\"description\": \"one\"}");
  EXPECT_NE(Run({"import", "--from", "taskwarrior", folder_ + "/other.json"}).err.find("JSON array"),
            std::string::npos);
  EXPECT_EQ(Ok({"tasks", "list", "--json"}), listing);
}

TEST_F(ImportToolTest, TodoTxtInAndOutWithTodoTxtCli) {
  std::string config = home_ + "/todo.cfg";
  std::ofstream(config) << "export TODO_DIR=" << home_ << "\nexport TODO_FILE=\"$TODO_DIR/todo.txt\"\n"
                        << "export DONE_FILE=\"$TODO_DIR/done.txt\"\nexport REPORT_FILE=\"$TODO_DIR/report.txt\"\n";
  auto todo = [&](std::vector<std::string> args) {
    // Put before each command: -d names the private configuration, -f answers the prompts and -p
    // leaves out the colour codes that would spoil text comparisons.
    args.insert(args.begin(), {"-d", config, "-f", "-p"});
    return Other("/usr/bin/todo-txt", args);
  };
  todo({"add", "(A) Call Mom +Family @phone due:2026-12-28"});
  todo({"add", "(A) Pay rent +Home +Finance due:2026-12-31 t:2026-12-20"});
  // With -t the program writes the day of creation before the text, which the import has to
  // recognise and leave out of the subject.
  todo({"-t", "add", "Low thing"});
  todo({"pri", "3", "C"});
  todo({"add", "(B) Water plants rec:1w"});
  todo({"add", "(E) Someday maybe rec:2w"});
  todo({"do", "1"});  // moved to done.txt, with the day it was done and without its priority
  std::string done = ReadBytes(home_ + "/done.txt");
  // A done line begins with "x " and the day, so the day is the ten characters from position 2.
  ASSERT_EQ(done.rfind("x ", 0), 0u) << done;
  std::string doneDay = done.substr(2, 10);

  ToolResult r = Run({"import", "--from", "todo.txt", home_ + "/todo.txt"});
  ASSERT_EQ(r.exit, 0) << r.err;
  // Four remain since the first was archived. The (E) task accounts for the line on priorities,
  // and its rec:2w for the one on recurrence, while rec:1w is a plain week and is kept.
  EXPECT_EQ(r.out,
            "imported 4 tasks\nread 4 tasks, skipped 0\n1 task a priority below (C) kept as low\n"
            "1 task kept without its recurrence (only rec:d, w, m and y are kept)\n");
  EXPECT_EQ(Ok({"import", "--from", "todo.txt", "-"}), "imported 0 tasks\n");  // standard input: empty here
  // With nothing to remark on, the summary is its first line alone.
  r = Run({"import", "--from", "todo.txt", "-"}, home_ + "/done.txt");
  EXPECT_EQ(r.out, "imported 1 task\n") << r.err;

  std::string listing = Ok({"tasks", "list", "--json"});
  // Projects and contexts both become categories, in the order written. The importance is normal
  // although the task was added with (A), because the archived line no longer has its priority.
  EXPECT_EQ(
      Task(listing, "Call Mom"),
      "{\"subject\": \"Call Mom\", \"categories\": \"Family, phone\", \"importance\": \"normal\", \"start\": null, "
      "\"due\": \"2026-12-28\", \"complete\": true, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");
  EXPECT_EQ(CompletedOf("Call Mom"), doneDay);
  EXPECT_EQ(Task(listing, "Pay rent"),
            "{\"subject\": \"Pay rent\", \"categories\": \"Home, Finance\", \"importance\": \"high\", \"start\": "
            "\"2026-12-20\", \"due\": \"2026-12-31\", \"complete\": false, \"recurring\": false, \"recurrence\": null, "
            "\"note\": \"\"}");
  EXPECT_EQ(
      Task(listing, "Low thing"),  // the creation day todo.txt-cli wrote is passed over
      "{\"subject\": \"Low thing\", \"categories\": \"\", \"importance\": \"low\", \"start\": null, \"due\": null, "
      "\"complete\": false, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");
  EXPECT_EQ(Task(listing, "Water plants"),
            "{\"subject\": \"Water plants\", \"categories\": \"\", \"importance\": \"normal\", \"start\": null, "
            "\"due\": null, \"complete\": false, \"recurring\": true, \"recurrence\": \"weekly\", \"note\": \"\"}");
  EXPECT_EQ(Task(listing, "Someday maybe"),
            "{\"subject\": \"Someday maybe\", \"categories\": \"\", \"importance\": \"low\", \"start\": null, "
            "\"due\": null, \"complete\": false, \"recurring\": false, \"recurrence\": null, \"note\": \"\"}");

  // Written back, todo.txt-cli reads the lines as its own.
  Add({"With a note", "--note", "not in todo.txt", "--categories", "Home office"});
  ToolResult written = Run({"export", "--to", "todo.txt", "--output", home_ + "/todo.txt"});
  EXPECT_EQ(written.exit, 0);
  EXPECT_NE(written.err.find("1 note not written"), std::string::npos) << written.err;
  // What the format or the store cannot tell apart comes back in one form: (E) was kept as low and
  // is written (C), normal has no letter, rec:1w becomes rec:w, and @phone is now a project. A
  // space inside a category turns into an underscore, since it would end the word.
  EXPECT_EQ(ReadBytes(home_ + "/todo.txt"),
            "(A) Pay rent +Home +Finance due:2026-12-31 t:2026-12-20\n"
            "(C) Low thing\n"
            "Water plants rec:w\n"
            "(C) Someday maybe\n"
            "x " +
                doneDay +
                " Call Mom +Family +phone due:2026-12-28\n"
                "With a note +Home_office\n");
  EXPECT_NE(todo({"listpri", "A"}).find("Pay rent"), std::string::npos);
  EXPECT_EQ(todo({"lsprj"}), "+Family\n+Finance\n+Home\n+Home_office\n+phone\n");
  EXPECT_NE(todo({"ls"}).find("TODO: 6 of 6 tasks shown"), std::string::npos);

  // A line that cannot be read: nothing of the file is imported.
  Write("bad.txt", "fine\nalso fine due:2026-02-30\n");
  // The first line is good and would make a task by itself; the check after this shows that it was
  // not stored either.
  ToolResult refused = Run({"import", "--from", "todo.txt", folder_ + "/bad.txt"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("line 2: due:2026-02-30 is not a date YYYY-MM-DD; nothing imported"), std::string::npos)
      << refused.err;
  EXPECT_EQ(Ok({"tasks", "list", "--json"}).find("\"fine\""), std::string::npos);
  // An unknown format counts as wrong usage and exits with 2, unlike the 1 given for a file that
  // cannot be read.
  EXPECT_EQ(Run({"import", "--from", "vcard", "-"}).exit, 2);
}

TEST_F(ImportToolTest, TodoTxtWrittenBackReadsAsTheSameTasks) {
  // Texts that begin as todo.txt's own fields do, and a task with no text.
  for (const char* subject : {"x marks the spot", "2026-01-05 dentist", "(B) literally", ""}) Add({subject});
  Add({"x done too", "--complete"});
  // Done, of high importance, and with a subject that starts like a day: the written line has to
  // keep the real completion day apart from the one in the text.
  Add({"2027-02-02 done on a day", "--complete", "--importance", "high"});
  std::string original = Ok({"tasks", "list", "--json"});
  Ok({"export", "--to", "todo.txt", "--output", folder_ + "/out.txt"});
  std::string other = folder_ + "/other.sqlite";
  // Goes into a second, empty store so that the two listings can be compared whole. Six tasks
  // means that the one without text was written and read too.
  ToolResult r = Run({"--store", other, "import", "--from", "todo.txt", folder_ + "/out.txt"});
  EXPECT_EQ(r.out, "imported 6 tasks\n") << ReadBytes(folder_ + "/out.txt");
  EXPECT_EQ(WithoutUids(WithoutOids(Ok({"--store", other, "tasks", "list", "--json"}))),
            WithoutUids(WithoutOids(original)))
      << ReadBytes(folder_ + "/out.txt");
}
