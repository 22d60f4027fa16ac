// What a task carries beyond this store, through tivvel-pim: its UID, times
// and sequence, the version 1 stores that gain them, and imports that match
// tasks by UID.
#include <sqlite3.h>
#include <filesystem>
#include <set>
#include "pim/sync_state.h"
#include "pim/vtodo.h"
#include "tool_fixture.h"

namespace {

// Checks through the command line, and in places through the task object or the store classes,
// that a task keeps its identity and foreign content across migration, import, edit, export,
// deletion and restore. The typical path writes or copies an input file, runs tivvel-pim on the
// store at path_, and compares its listing, its exported calendar or a direct SQL query. Exports
// are also given to a Python reader, so the store's own parser is not the judge of its own output.
// Many expectations rest on the clock, which TIVVEL_CLOCK sets, and on oids being given out in a
// known order.
const std::regex kUuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Reads the schema version without going through the store, and read-only, so that looking neither
// creates nor migrates the file. The result is -1 when the file cannot be opened or the query
// fails.
int64_t UserVersion(const std::string& path) {
  sqlite3* db = nullptr;
  int64_t version = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      version = sqlite3_column_int64(s, 0);
    // Finalizing a null statement does nothing, so the failed prepare needs no branch of its own.
    // The close below likewise runs after a failed open, because SQLite normally hands back a
    // handle then too.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return version;
}

// The lines of a JSON listing, one task each.
std::vector<std::string> Lines(const std::string& json) {
  std::vector<std::string> lines;
  std::stringstream in(json);
  // The last line break does not produce an empty extra line, so the size of the result is the
  // number of tasks. An empty listing in JSON still counts as one line, its brackets.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A listing with what the store made up for each task (uid, times) cut out.
std::string WithoutIdentity(std::string json) {
  // The patterns start with the comma, so they match these fields anywhere but at the head of an
  // object. The sequence stays in, as its value is the same on each run.
  json = std::regex_replace(json, std::regex(", \"uid\": \"[^\"]*\""), "");
  return std::regex_replace(json, std::regex(", \"created\": \"[^\"]*\", \"modified\": \"[^\"]*\""), "");
}

}  // namespace

// Adds nothing to ToolTest; it gives these tests a suite name of their own.
class InterchangeTest : public ToolTest {};

TEST_F(InterchangeTest, AVersion1StoreMigratesKeepingEveryTaskAndFieldAndGainsUids) {
  // The old file has to be in place before the first command, which would otherwise start a new
  // store at this path.
  std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v1.sqlite", path_);
  ASSERT_EQ(UserVersion(path_), 1);
  // An ordinary listing is enough to migrate: the version is 1 before this command and 5 after it.
  std::string json = Ok({"tasks", "list", "--json"});
  EXPECT_EQ(UserVersion(path_), 5);
  // In the program's order: importance, then subject.
  EXPECT_EQ(WithoutIdentity(json),
            "[{\"oid\": 4, \"subject\": \"Pay rent\", \"categories\": \"Home, Finance\", \"importance\": \"high\", "
            "\"start\": \"2026-12-01\", \"due\": \"2026-12-05\", \"complete\": false, \"recurring\": true, "
            "\"recurrence\": \"monthly\", \"rule\": null, \"note\": \"Transfer to \\\"landlord\\\"\\nsecond line\", \"sequence\": 0},\n"
            " {\"oid\": 6, \"subject\": \"Send invoices\", \"categories\": \"Work, Finance\", \"importance\": "
            "\"normal\", \"start\": \"2026-12-10\", \"due\": \"2026-12-12\", \"complete\": true, \"recurring\": false, "
            "\"recurrence\": null, \"rule\": null, \"note\": \"done early\", \"sequence\": 0},\n"
            " {\"oid\": 7, \"subject\": \"Water the plants\", \"categories\": \"Home\", \"importance\": \"normal\", "
            "\"start\": \"2026-12-19\", \"due\": \"2026-12-20\", \"complete\": false, \"recurring\": true, "
            "\"recurrence\": \"weekly\", \"rule\": null, \"note\": \"Ficus: half a cup\", \"sequence\": 0},\n"
            " {\"oid\": 5, \"subject\": \"Renew passport\", \"categories\": \"Personal\", \"importance\": \"low\", "
            "\"start\": \"2026-11-10\", \"due\": \"2027-01-15\", \"complete\": false, \"recurring\": false, "
            "\"recurrence\": null, \"rule\": null, \"note\": \"Photos first\", \"sequence\": 0}]\n");
  EXPECT_NE(Ok({"tasks", "show", "6"}).find("\ncompleted: 2026-12-20\n"), std::string::npos);
  // Each task a UID of its own, created and last modified when it migrated:
  // now, as a task added now is.
  std::string added = Add({"after the migration"});
  std::string now = JsonField(Ok({"tasks", "show", added, "--json"}), "created");
  std::set<std::string> uids;
  for (const std::string& line : Lines(json)) {
    std::string uid = JsonField(line, "uid");
    // The pattern wants a random UUID: the third group begins with 4 and the fourth with 8, 9, a
    // or b.
    EXPECT_TRUE(std::regex_match(uid, kUuid4)) << uid;
    uids.insert(uid);
    EXPECT_EQ(JsonField(line, "created"), now);
    EXPECT_EQ(JsonField(line, "modified"), now);
  }
  // A set drops duplicates, so four entries from four tasks prove the UIDs distinct.
  EXPECT_EQ(uids.size(), 4u);
  // The oids of the deleted task and of the other database's record are
  // never handed out again; that record is still there.
  EXPECT_EQ(added, "11");
  EXPECT_NE(Ok({"db", "list"}).find("\tNotes Database\t1\n"), std::string::npos);
  // Opened again, it is a store of this version like any other.
  EXPECT_EQ(WithoutIdentity(Ok({"tasks", "list", "--json"})).substr(0, 200), WithoutIdentity(json).substr(0, 200));
}

TEST_F(InterchangeTest, NewTasksGetTheirOwnUidAndEveryChangeCountsInTheSequence) {
  std::set<std::string> uids;
  for (int i = 0; i < 20; ++i) {
    std::string uid = JsonField(Ok({"tasks", "show", Add({"task " + std::to_string(i)}), "--json"}), "uid");
    EXPECT_TRUE(std::regex_match(uid, kUuid4)) << uid;
    uids.insert(uid);
  }
  EXPECT_EQ(uids.size(), 20u);

  std::string oid = Add({"Water plants", "--due", "2026-12-24", "--recurrence", "weekly"});
  std::string before = Ok({"tasks", "show", oid, "--json"});
  // The clock moves on before the edit that changes nothing, so a modified time rewritten by
  // mistake would show in the comparison.
  setenv("TIVVEL_CLOCK", "2026-12-26T08:15", 1);
  Ok({"tasks", "set", oid, "--due", "2026-12-24"});   // the same value: no change
  EXPECT_EQ(Ok({"tasks", "show", oid, "--json"}), before);
  Ok({"tasks", "set", oid, "--note", "a cup each"});
  std::string edited = Ok({"tasks", "show", oid, "--json"});
  // The closing brace is part of the search, so a sequence of 10 or more could not pass for 1.
  EXPECT_NE(edited.find("\"sequence\": 1}"), std::string::npos) << edited;
  EXPECT_NE(JsonField(edited, "modified"), JsonField(before, "modified"));
  EXPECT_EQ(JsonField(edited, "created"), JsonField(before, "created"));
  EXPECT_EQ(JsonField(edited, "uid"), JsonField(before, "uid"));

  // Completing it moves the task on (its UID stays) and keeps the done
  // occurrence as a new task of its own.
  setenv("TIVVEL_CLOCK", "2026-12-24T23:30", 1);   // completed on the day the judge is told
  // The second change that counts: the note brought the sequence to 1, and moving the task on to
  // its next occurrence makes it 2.
  Ok({"tasks", "complete", oid});
  std::string moved = Ok({"tasks", "show", oid, "--json"});
  EXPECT_EQ(JsonField(moved, "uid"), JsonField(before, "uid"));
  EXPECT_NE(moved.find("\"sequence\": 2}"), std::string::npos) << moved;
  std::string all = Ok({"tasks", "list", "--json"});
  // Both the moved task and its done copy are called Water plants, which sorts after the twenty
  // named task, and the done one is expected last of the two.
  std::string done = Lines(all).back();
  EXPECT_NE(done.find("\"complete\": true"), std::string::npos) << done;
  EXPECT_TRUE(std::regex_match(JsonField(done, "uid"), kUuid4));
  EXPECT_NE(JsonField(done, "uid"), JsonField(before, "uid"));
  Export(folder_ + "/all.ics");
}

TEST_F(InterchangeTest, ImportingTheSameFileTwiceUpdatesAndNeverDuplicates) {
  Add({"Pay rent", "--due", "2026-12-05", "--recurrence", "monthly", "--categories", "Home"});
  Add({"Call Sam", "--importance", "high", "--note", "about the trip"});
  std::string exported = folder_ + "/tasks.ics", other = folder_ + "/other.sqlite";
  Export(exported);
  // The second store has never seen these UIDs, so the summary has no part about tasks already
  // here.
  EXPECT_EQ(Ok({"--store", other, "import", exported}), "imported 2 tasks\n");
  std::string first = Ok({"--store", other, "tasks", "list", "--json"});
  // Beyond the oids nothing is cut, so the UIDs, the times and the sequence have to travel in the
  // file as well.
  EXPECT_EQ(WithoutOids(first), WithoutOids(Ok({"tasks", "list", "--json"})));
  EXPECT_EQ(Ok({"--store", other, "import", exported}), "imported 2 tasks (2 already here: 0 updated, 2 unchanged)\n");
  EXPECT_EQ(Ok({"--store", other, "tasks", "list", "--json"}), first);

  // Changed elsewhere: the same tasks (same oids) take the change.
  std::string text = ReadBytes(exported);
  text = std::regex_replace(text, std::regex("SUMMARY:Call Sam"), "SUMMARY:Call Sam back");
  // Relies on the export writing SEQUENCE directly before SUMMARY; the new subject in the pattern
  // picks the right one of the two tasks.
  text = std::regex_replace(text, std::regex("SEQUENCE:0\r\nSUMMARY:Call Sam back"), "SEQUENCE:7\r\nSUMMARY:Call Sam back");
  Write("changed.ics", text);
  EXPECT_EQ(Ok({"--store", other, "import", folder_ + "/changed.ics"}),
            "imported 2 tasks (2 already here: 1 updated, 1 unchanged)\n");
  std::string second = Ok({"--store", other, "tasks", "list", "--json"});
  ASSERT_EQ(Lines(second).size(), 2u);
  EXPECT_EQ(Lines(second)[1], std::regex_replace(Lines(first)[1], std::regex("Call Sam\", (.*)\"sequence\": 0"),
                                                 "Call Sam back\", $1\"sequence\": 7"));
  Export(folder_ + "/again.ics", other);

  // All or nothing: a file that changes one task and is wrong further on
  // changes nothing.
  Write("bad.ics", std::regex_replace(text, std::regex("Call Sam back"), "Call nobody") + "SUMMARY:after the end\r\n");
  ToolResult bad = Run({"--store", other, "import", folder_ + "/bad.ics"});
  EXPECT_EQ(bad.exit, 1);
  EXPECT_EQ(Ok({"--store", other, "tasks", "list", "--json"}), second);

  // A VTODO without a UID matches nothing: each import makes a task.
  Write("nouid.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  // These go to the first store, which holds two tasks; two imports of the same file bring it to
  // four.
  Ok({"import", folder_ + "/nouid.ics"});
  Ok({"import", folder_ + "/nouid.ics"});
  EXPECT_EQ(Lines(Ok({"tasks", "list"})).size(), 4u);
}

namespace {

// A VTODO of another program, with much that the store does not model.
const char kForeignTodo[] =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Elsewhere//EN\r\n"
    "BEGIN:VTODO\r\n"
    "UID:tax-2026@example.com\r\n"
    "DTSTAMP:20260101T000000Z\r\n"
    "CREATED:20251201T080000Z\r\n"
    "LAST-MODIFIED:20260101T000000Z\r\n"
    "SEQUENCE:3\r\n"
    "SUMMARY;LANGUAGE=de:Steuererkl\u00e4rung\r\n"
    "DESCRIPTION:the old note\r\n"
    "PRIORITY:3\r\n"
    "DTSTART;VALUE=DATE:20270101\r\n"
    "DUE:20270115T170000Z\r\n"
    "STATUS:IN-PROCESS\r\n"
    "PERCENT-COMPLETE:40\r\n"
    "LOCATION:Office\\, second floor\r\n"
    "URL:https://example.com/tax\r\n"
    "RELATED-TO;RELTYPE=PARENT:paperwork@example.com\r\n"
    "ATTACH;FMTTYPE=application/pdf:https://example.com/form.pdf\r\n"
    "CATEGORIES:Finance,Home\r\n"
    "CATEGORIES:Paper\r\n"
    "CLASS:PRIVATE\r\n"
    "X-APPLE-SORT-ORDER:12\r\n"
    "X-OTHER;X-PARAM=one:a value that is long enough to be folded by whoever writes it out again\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER;RELATED=END:-PT30M\r\nEND:VALARM\r\n"
    "END:VTODO\r\n"
    "END:VCALENDAR\r\n";

}  // namespace

TEST_F(InterchangeTest, WhatTheStoreDoesNotModelSurvivesEditsAndExports) {
  Write("foreign.ics", kForeignTodo);
  std::string original = folder_ + "/foreign.ics", exported = folder_ + "/exported.ics";
  Ok({"import", original});
  // The other program's own forms stay (two CATEGORIES lines, a DUE with a
  // time): python3-icalendar compares them line by line with the original.
  auto judge = [&](std::vector<std::string> changed) {
    // Exports anew on each call, then compares with the file first imported. The names passed in
    // are the properties allowed to differ, so the list has to grow with the edits, and an empty
    // one demands that the whole VTODO be unchanged.
    Ok({"export", "--output", exported});
    changed.insert(changed.begin(), {"kept", original, exported, "tax-2026@example.com"});
    // The inner lambda runs at once and only builds the argument list, with the script's path
    // ahead of the arguments for it.
    ToolResult judged = RunProgram("/usr/bin/python3", [&] {
      std::vector<std::string> args = {TIVVEL_ICAL_JUDGE};
      args.insert(args.end(), changed.begin(), changed.end());
      return args;
    }(), folder_);
    EXPECT_EQ(judged.exit, 0) << judged.out << judged.err << ReadBytes(exported);
    return ReadBytes(exported);
  };
  // As imported: every line comes back, with its parameters, the time of
  // DUE, PRIORITY 3 and STATUS IN-PROCESS (which the store reads as high
  // and not complete).
  judge({});
  // Takes a single character, which is enough because the first oids of a new store have one
  // digit.
  std::string oid = Lines(Ok({"tasks", "list"}))[0].substr(0, 1);
  // The listing shows the store's simpler view: PRIORITY 3 as high, the due time as its day, and
  // the two CATEGORIES lines joined.
  EXPECT_EQ(Ok({"tasks", "list"}), oid + "\topen\thigh\t2027-01-01\t2027-01-15\tonce\tSteuererkl\u00e4rung\tFinance, Home, Paper\n");

  // An edit of two fields through tivvel-pim changes just those two.
  Ok({"tasks", "set", oid, "--note", "the new note", "--importance", "low"});
  std::string text = judge({"DESCRIPTION", "PRIORITY"});
  EXPECT_NE(text.find("\r\nDESCRIPTION:the new note\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nPRIORITY:9\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nSEQUENCE:4\r\n"), std::string::npos) << text;

  // And one in the program, through its task object, just its own.
  {
    // The objects live in a block of their own, so they are released before the next command works
    // on the store.
    auto app = LogOn();
    auto task = TaskOf(app.Get(), std::stol(oid));
    ASSERT_EQ(task->put_Subject(u"Tax return"), S_OK);
    // NO_DATE stands for no due day, so the DUE line with its time has to vanish from the export,
    // not merely lose its value.
    ASSERT_EQ(task->put_DueDate(NO_DATE), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
  }
  text = judge({"DESCRIPTION", "PRIORITY", "SUMMARY", "DUE"});
  EXPECT_NE(text.find("\r\nSUMMARY:Tax return\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\r\nDUE"), std::string::npos) << text;

  // Completed: the status is the store's, and nothing else goes.
  Ok({"tasks", "complete", oid});
  // The list now holds the fields of all three edits, since the comparison is still with the first
  // file.
  text = judge({"DESCRIPTION", "PRIORITY", "SUMMARY", "DUE", "STATUS", "COMPLETED"});
  EXPECT_NE(text.find("\r\nSTATUS:COMPLETED\r\n"), std::string::npos) << text;

  // Imported again as it was first: the task is the other program's again.
  EXPECT_EQ(Ok({"import", original}), "imported 1 task (1 already here: 1 updated, 0 unchanged)\n");
  // With the old contents back, the list of permitted differences shrinks to COMPLETED.
  judge({"COMPLETED"});
}

TEST_F(InterchangeTest, ARuleBeyondAPeriodIsKeptReadsAsRecurringAndCompletesByTheWholeRule) {
  // In the first case 21 December 2026 is a Monday, so completing gives Wednesday the 23rd, then
  // skips a week to Monday 4 January and goes on to Wednesday the 6th. The due day follows one day
  // behind the start throughout. The leap day rule has to go from 2028 to 2032.
  struct Case {
    const char* rule;
    const char* dates;          // DTSTART and DUE lines
    const char* shown;          // as tasks list shows it: recurrence, then after each completion
    // One entry per completion: a state of four letters, then the start and due days, with a dash
    // for none. COUNT=3 has four entries, to show that completing a task whose rule is used up
    // changes nothing more.
    std::vector<const char*> after;
  } cases[] = {
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE", "DTSTART;VALUE=DATE:20261221\r\nDUE;VALUE=DATE:20261222\r\n", "weekly",
       {"open\t2026-12-23\t2026-12-24", "open\t2027-01-04\t2027-01-05", "open\t2027-01-06\t2027-01-07"}},
      {"FREQ=MONTHLY;BYMONTHDAY=-1", "DTSTART;VALUE=DATE:20270131\r\n", "monthly",
       {"open\t2027-02-28\t-", "open\t2027-03-31\t-"}},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "DTSTART;VALUE=DATE:20280229\r\n", "yearly", {"open\t2032-02-29\t-"}},
      {"FREQ=DAILY;COUNT=3", "DUE;VALUE=DATE:20261224\r\n", "daily",
       {"open\t-\t2026-12-25", "open\t-\t2026-12-26", "done\t-\t2026-12-26", "done\t-\t2026-12-26"}},
      {"FREQ=DAILY;UNTIL=20261226", "DTSTART;VALUE=DATE:20261225\r\n", "daily",
       {"open\t2026-12-26\t-", "done\t2026-12-26\t-"}},
      {"FREQ=HOURLY;INTERVAL=5", "DTSTART;VALUE=DATE:20261224\r\n", "daily", {"open\t2026-12-25\t-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string store = folder_ + "/rule.sqlite", file = folder_ + "/rule.ics";
    // Each rule starts with a new store, so the task gets the same first oid and no done copies of
    // the case before are listed.
    std::filesystem::remove(store);
    // LOCATION is here for the check at the end of the loop: completing by the rule must not lose
    // a line that the store does not model.
    Write("rule.ics", std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:r\r\nSUMMARY:by rule\r\n") +
                          c.dates + "RRULE:" + c.rule + "\r\nLOCATION:here\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(Ok({"--store", store, "import", file}), "imported 1 task\n");
    std::string line = Lines(Ok({"--store", store, "tasks", "list"}))[0];
    EXPECT_NE(line.find("\t" + std::string(c.shown) + "\tby rule"), std::string::npos) << line;
    std::string oid = line.substr(0, line.find('\t'));
    {
      // LogOn finds its store through the environment, so the variable is pointed at this case's
      // store and set back to the usual one afterwards.
      setenv("TIVVEL_STORE", store.c_str(), 1);
      auto app = LogOn();
      VARIANT_BOOL recurring = VARIANT_FALSE;
      EXPECT_EQ(TaskOf(app.Get(), std::stol(oid))->get_IsRecurring(&recurring), S_OK);
      EXPECT_EQ(recurring, VARIANT_TRUE);
      setenv("TIVVEL_STORE", path_.c_str(), 1);
    }
    for (const char* after : c.after) {
      Ok({"--store", store, "tasks", "complete", oid});
      // Completing leaves done copies beside the task, so the list grows; the first line is the
      // task that moved on.
      line = Lines(Ok({"--store", store, "tasks", "list"}))[0];
      // The nested searches cut the line at its third tab. From there the state is the four
      // characters after the oid and its tab.
      EXPECT_EQ(line.substr(0, line.find("\t", line.find("\t", line.find("\t") + 1) + 1)).substr(oid.size() + 1, 4),
                std::string(after).substr(0, 4)) << line;
      // The importance with its two tabs is 8 characters long, so this starts at the start day;
      // the line after cuts behind the due day and skips the state and its tab in the expected
      // text.
      std::string dates = line.substr(line.find("\tnormal\t") + 8);
      EXPECT_EQ(dates.substr(0, dates.find("\t", dates.find("\t") + 1)), std::string(after).substr(5)) << line;
    }
    // Exported, the rule is whole (COUNT counts what is left) and the rest
    // of the VTODO is there; the done occurrences repeat nothing.
    Ok({"--store", store, "export", "--output", folder_ + "/out.ics"});
    std::string text = ReadBytes(folder_ + "/out.ics");
    // Completing lowers the count from 3 to 2 and then 1. The last completion finishes the task
    // and leaves it at 1. The other rules have no such text and stay as they are.
    std::string rule = std::regex_replace(c.rule, std::regex("COUNT=3"), "COUNT=1");
    EXPECT_NE(text.find("\r\nRRULE:" + rule + "\r\n"), std::string::npos) << text;
    size_t rules = 0;
    // Stepping one character past each match finds the next one. A single RRULE in the whole file
    // means that the done copies carry none.
    for (size_t at = text.find("\r\nRRULE:"); at != std::string::npos; at = text.find("\r\nRRULE:", at + 1)) ++rules;
    EXPECT_EQ(rules, 1u) << text;
    ToolResult judged = RunProgram("/usr/bin/python3", {TIVVEL_ICAL_JUDGE, "kept", file, folder_ + "/out.ics", "r",
                                                        "DTSTART", "DUE", "RRULE", "STATUS", "COMPLETED", "PRIORITY",
                                                        "CREATED"}, folder_);
    EXPECT_EQ(judged.exit, 0) << judged.err << text;
  }
  // A type chosen through tivvel-pim or the task object replaces a rule.
  std::string store = folder_ + "/rule.sqlite";
  // Works on the store the last case left behind, where the task has oid 4. Choosing a plain
  // period has to clear the rule, or the two would disagree.
  Ok({"--store", store, "tasks", "set", "4", "--recurrence", "weekly"});
  EXPECT_NE(Ok({"--store", store, "tasks", "show", "4", "--json"}).find("\"recurrence\": \"weekly\", \"rule\": null"),
            std::string::npos);
  // The file left by the last case is imported into the usual store, so the task object gets a
  // task that still has its rule.
  Ok({"import", folder_ + "/rule.ics"});
  {
    auto app = LogOn();
    auto task = TaskOf(app.Get(), 4);
    ASSERT_EQ(task->put_RecurrenceType(olRecursMonthly), S_OK);
    EXPECT_EQ(task->Save(), S_OK);
  }
  EXPECT_NE(Ok({"tasks", "show", "4", "--json"}).find("\"recurrence\": \"monthly\", \"rule\": null"),
            std::string::npos);
}

namespace {

// One integer that SQL gives from the store file, read as another program would.
int64_t QueryStore(const std::string& path, const std::string& sql) {
  // Reads the file directly, which shows rows that the tool's own listing might hide. The result
  // is the first column of the first row, or -1 when there is none or the query fails.
  sqlite3* db = nullptr;
  int64_t value = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

}  // namespace

// The VTODO that the version 2 fixture imported, as the other client wrote it.
constexpr const char* kStandupTodo =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Other client//EN\r\nBEGIN:VTODO\r\n"
    "UID:standup-notes@example.com\r\nDTSTAMP:20261201T080000Z\r\nCREATED:20261201T080000Z\r\n"
    "LAST-MODIFIED:20261215T100000Z\r\nSEQUENCE:4\r\nSUMMARY;LANGUAGE=en:Write stand-up notes\r\n"
    "DTSTART;VALUE=DATE:20261207\r\nDUE;VALUE=DATE:20261207\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10\r\n"
    "STATUS:IN-PROCESS\r\nPERCENT-COMPLETE:40\r\nLOCATION:Room 4\r\nX-OTHER-CLIENT-COLOR:teal\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Stand-up\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
    "END:VTODO\r\nEND:VCALENDAR\r\n";

TEST_F(InterchangeTest, AVersion2StoreMigratesKeepingTasksKeptLinesTrashAndTombstones) {
  std::filesystem::copy_file(TIVVEL_STORE_FIXTURES "/store-v2.sqlite", path_);
  ASSERT_EQ(UserVersion(path_), 2);
  // Compared whole, with UIDs, times and sequences left in: a version 2 store already has them, so
  // the migration must not make new ones.
  std::string json = Ok({"tasks", "list", "--json"});
  EXPECT_EQ(UserVersion(path_), 5);
  EXPECT_EQ(json,
            "[{\"oid\": 4, \"uid\": \"58d5fb2b-7233-4f16-9a82-1e1f652040ee\", \"subject\": \"Pay rent\", \"categories\": "
            "\"Home, Finance\", \"importance\": \"high\", \"start\": \"2026-12-01\", \"due\": \"2026-12-05\", "
            "\"complete\": false, \"recurring\": true, \"recurrence\": \"monthly\", \"rule\": null, \"note\": "
            "\"Transfer to \\\"landlord\\\"\\nsecond line\", \"created\": \"2026-12-20T09:30:00Z\", \"modified\": "
            "\"2026-12-20T09:30:00Z\", \"sequence\": 0},\n"
            " {\"oid\": 6, \"uid\": \"858fbbcb-1621-4032-9028-f9ba952106af\", \"subject\": \"Send invoices\", "
            "\"categories\": \"Work\", \"importance\": \"normal\", \"start\": null, \"due\": \"2026-12-12\", "
            "\"complete\": true, \"recurring\": false, \"recurrence\": null, \"rule\": null, \"note\": \"done early\", "
            "\"created\": \"2026-12-20T09:30:00Z\", \"modified\": \"2026-12-20T09:30:00Z\", \"sequence\": 0},\n"
            " {\"oid\": 5, \"uid\": \"standup-notes@example.com\", \"subject\": \"Write stand-up notes\", "
            "\"categories\": \"\", \"importance\": \"normal\", \"start\": \"2026-12-07\", \"due\": \"2026-12-07\", "
            "\"complete\": false, \"recurring\": true, \"recurrence\": \"weekly\", \"rule\": "
            "\"FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10\", \"note\": \"\", \"created\": \"2026-12-01T08:00:00Z\", "
            "\"modified\": \"2026-12-15T10:00:00Z\", \"sequence\": 4}]\n");
  EXPECT_NE(Ok({"tasks", "show", "6"}).find("\ncompleted: 2026-12-20\n"), std::string::npos);
  // What the other client wrote is all still there, judged by a reader no
  // one here wrote.
  Write("standup.ics", kStandupTodo);
  Ok({"export", "--output", folder_ + "/out.ics"});
  // Tells the reader to compare the VTODO with this UID in both files and to allow a difference in
  // PRIORITY alone, which the other client never wrote.
  ToolResult kept = RunProgram("/usr/bin/python3", {TIVVEL_ICAL_JUDGE, "kept", folder_ + "/standup.ics",
                                                    folder_ + "/out.ics", "standup-notes@example.com", "PRIORITY"},
                                 folder_);   // the store always says the importance
  EXPECT_EQ(kept.exit, 0) << kept.out << kept.err;
  // The trash and its tombstone, the other database's record.
  std::string trash = Ok({"trash", "list", "--json"});
  EXPECT_EQ(JsonField(trash, "uid"), "0bc7d54a-f50a-4f24-b3e7-223b08960d38");
  EXPECT_EQ(JsonField(trash, "deleted"), "2026-12-20T09:30:00Z");
  // The listing of the trash says nothing of tombstones, so the table is asked directly.
  EXPECT_EQ(QueryStore(path_, "SELECT count(*) FROM tombstones WHERE uid = '0bc7d54a-f50a-4f24-b3e7-223b08960d38'"), 1);
  EXPECT_NE(Ok({"db", "list"}).find("8\tNotes Database\t1\n"), std::string::npos);
  // The trash is not just carried over but usable: the entry comes back under the oid it had, with
  // its subject.
  Ok({"trash", "restore", "7"});
  EXPECT_EQ(JsonField(Ok({"tasks", "show", "7", "--json"}), "subject"), "Old draft");
  EXPECT_EQ(Add({"after the migration"}), "10");   // oids are never handed out twice
}

TEST_F(InterchangeTest, ADeleteGoesToTheTrashLeavesATombstoneAndARestoreBringsTheSameTaskBack) {
  Write("foreign.ics", kForeignTodo);
  Ok({"import", folder_ + "/foreign.ics"});
  std::string kept = Add({"stays"});
  // Kept as the exact text to compare with after the restore.
  std::string before = Ok({"tasks", "show", "4", "--json"});
  Ok({"tasks", "delete", "4"});
  // Gone from everything the program sees: the list, the collection, the count.
  EXPECT_EQ(Lines(Ok({"tasks", "list"})).size(), 1u);
  // The last column is the number of records. It has to drop to 1 too, in step with the listing
  // and with the count the program's collection gives below.
  EXPECT_NE(Ok({"db", "list"}).find("1\tTasks Database\t1\n"), std::string::npos);
  {
    auto app = LogOn();
    int count = 0;
    EXPECT_EQ(Items(app.Get())->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
  }
  std::string trash = Ok({"trash", "list", "--json"});
  EXPECT_EQ(JsonField(trash, "uid"), "tax-2026@example.com");
  // Both times come from the same set clock, so the moment of deletion equals the creation time of
  // the task added just before.
  EXPECT_EQ(JsonField(trash, "deleted"), JsonField(Ok({"tasks", "show", kept, "--json"}), "created"));
  EXPECT_EQ(Lines(Ok({"trash", "list"}))[0].substr(0, 2), "4\t");
  // A JSON reader no one here wrote takes the listing as it is.
  Write("trash.json", trash);
  ToolResult read = RunProgram("/usr/bin/python3",
                               {"-c", "import json, sys; t = json.load(open(sys.argv[1])); "
                                      "print(len(t), t[0]['oid'], t[0]['uid'], t[0]['subject'], bool(t[0]['deleted']))",
                                folder_ + "/trash.json"},
                               folder_);
  EXPECT_EQ(read.exit, 0) << read.err;
  EXPECT_EQ(read.out, "1 4 tax-2026@example.com Steuererkl\u00e4rung True\n") << trash;
  EXPECT_EQ(QueryStore(path_, "SELECT count(*) FROM tombstones WHERE uid = 'tax-2026@example.com'"), 1);

  Ok({"trash", "restore", "4"});
  EXPECT_EQ(Ok({"tasks", "show", "4", "--json"}), before);   // its oid, UID, fields and all
  EXPECT_EQ(Ok({"trash", "list", "--json"}), "[]\n");
  // A restored task is no longer deleted, so its tombstone has to go with it.
  EXPECT_EQ(QueryStore(path_, "SELECT count(*) FROM tombstones"), 0);
  Ok({"export", "--output", folder_ + "/out.ics"});
  // No property is named as free to differ, so the lines the store does not model must have
  // survived the trash as well.
  EXPECT_EQ(RunProgram("/usr/bin/python3", {TIVVEL_ICAL_JUDGE, "kept", folder_ + "/foreign.ics", folder_ + "/out.ics",
                                            "tax-2026@example.com"}, folder_).exit, 0);
  EXPECT_EQ(Add({"new"}), "6");   // oids are never handed out twice
  // The entry left the trash with the first restore, so asking again is an error, not a silent
  // success.
  ToolResult again = Run({"trash", "restore", "4"});
  EXPECT_EQ(again.exit, 1);
  EXPECT_NE(again.err.find("no task with oid 4 in the trash"), std::string::npos) << again.err;

  // Made again meanwhile (imported anew): the trashed copy waits.
  Ok({"tasks", "delete", "4"});
  // The import makes a live task with the UID of the trashed one. That clears the tombstone but
  // leaves the trash entry, and restoring it now would give two tasks one UID, so it is refused.
  Ok({"import", folder_ + "/foreign.ics"});
  EXPECT_EQ(QueryStore(path_, "SELECT count(*) FROM tombstones"), 0);
  ToolResult taken = Run({"trash", "restore", "4"});
  EXPECT_EQ(taken.exit, 1);
  EXPECT_NE(taken.err.find("made again"), std::string::npos) << taken.err;
  EXPECT_EQ(Ok({"trash", "empty"}), "removed 1 task from the trash\n");
  EXPECT_EQ(Ok({"trash", "list"}), "");
}

// A version that lost a sync conflict waits in the trash, says so, and
// comes back as a task of its own beside the one it lost to.
TEST_F(InterchangeTest, AConflictCopyIsListedAsSuchAndRestoresBesideTheTaskItLostTo) {
  // Typed locally first; the other side's version is built from this one below and wins.
  std::string oid = Add({"Plan trip", "--note", "typed here"});
  std::string uid = JsonField(Ok({"tasks", "show", oid, "--json"}), "uid");
  {
    // The store is opened directly here because the conflict is made by hand, without a server.
    // The block ends before the next command, which releases these objects.
    HRESULT hr;
    auto store = pim::Store::Open(path_, &hr, nullptr);
    ASSERT_TRUE(store);
    pim::SyncState state(store);
    ASSERT_EQ(state.SaveAccount({"home", "https://dav.example.com/home/tasks/", "", 0, ""}), S_OK);
    pim::FullTask local;
    ASSERT_EQ(store->GetTask(std::stol(oid), &local.record, &local.interchange), S_OK);
    // Starting from a copy keeps the UID and the rest equal, so that the two versions differ in
    // subject and note alone.
    pim::FullTask remote = local;
    remote.record.fields.subject = u"Plan a trip";
    remote.record.fields.note = u"typed there";
    pim::SyncApply apply{uid, local.interchange.sequence, remote,
                         pim::SyncItemState{uid, "/home/" + uid + ".ics", "\"e\"", pim::WriteItem(remote), 0}};
    // The losing version is handed over with the winning one in a single Apply, which stores the
    // remote text in the task and puts the local text in the trash.
    apply.conflictCopies = {local};
    ASSERT_EQ(state.Apply("home", apply, nullptr), S_OK);
  }
  std::vector<std::string> trash = Lines(Ok({"trash", "list"}));
  ASSERT_EQ(trash.size(), 1u);
  std::string copy = trash[0].substr(0, trash[0].find('\t'));
  // The copy has an oid of its own, as the original one still belongs to the live task.
  EXPECT_NE(copy, oid);
  EXPECT_EQ(trash[0], copy + "\t2026-12-24T23:30:00Z\tPlan trip\tconflict copy (home)");
  Write("trash.json", Ok({"trash", "list", "--json"}));
  // The uid is passed as an argument so the script can check both sides: the conflict entry names
  // it as the task it lost to, while the copy's own uid is a different one.
  ToolResult read = RunProgram("/usr/bin/python3",
                               {"-c", "import json, sys; t = json.load(open(sys.argv[1]))[0]; "
                                      "print(t['subject'], t['conflict']['account'], t['conflict']['of'] == sys.argv[2], "
                                      "t['uid'] != sys.argv[2])",
                                folder_ + "/trash.json", uid},
                               folder_);
  EXPECT_EQ(read.out, "Plan trip home True True\n") << read.err;

  // Unlike a deleted task made again in the meantime, a conflict copy can be restored while its
  // counterpart is live, because the two UIDs differ.
  Ok({"trash", "restore", copy});
  std::string restored = Ok({"tasks", "show", copy, "--json"});
  EXPECT_EQ(JsonField(restored, "note"), "typed here");
  EXPECT_NE(JsonField(restored, "uid"), uid);
  EXPECT_EQ(JsonField(Ok({"tasks", "show", oid, "--json"}), "note"), "typed there");
  EXPECT_EQ(Lines(Ok({"tasks", "list"})).size(), 2u);
  // A task deleted by hand is no conflict copy.
  Ok({"tasks", "delete", oid});
  EXPECT_NE(Ok({"trash", "list", "--json"}).find("\"conflict\": null}"), std::string::npos);
}

TEST_F(InterchangeTest, TheTrashKeepsATaskThirtyDays) {
  setenv("TIVVEL_CLOCK", "2026-11-20T10:00", 1);
  std::string old = Add({"old"}), recent = Add({"recent"});
  Ok({"tasks", "delete", old});
  setenv("TIVVEL_CLOCK", "2026-12-19T10:00", 1);   // 29 days on
  EXPECT_EQ(Lines(Ok({"trash", "list"})).size(), 1u);
  setenv("TIVVEL_CLOCK", "2026-12-21T10:00", 1);   // 31 days on
  // The listing hides the expired entry, and the restore after it refuses the same entry.
  EXPECT_EQ(Ok({"trash", "list"}), "");
  EXPECT_EQ(Run({"trash", "restore", old}).exit, 1);
  // Another deletion is made before the table is counted. One row remains, the new one, so by then
  // the expired row has been removed from the file and not just hidden.
  Ok({"tasks", "delete", recent});
  EXPECT_EQ(QueryStore(path_, "SELECT count(*) FROM trash"), 1);   // the old one is gone for good
  EXPECT_EQ(Lines(Ok({"trash", "list"}))[0].substr(0, recent.size() + 1), recent + "\t");
}

TEST_F(InterchangeTest, ATimeInAZoneComesBackWithItsZone) {
  // The zone that the due time names is defined after the task that uses it, and an unused zone
  // comes first. The import therefore cannot simply take the first definition, nor just those it
  // has already passed.
  Write("zoned.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Unused/Zone\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0000\r\n"
        "TZOFFSETTO:+0000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VTODO\r\nUID:zoned\r\nSUMMARY:zoned\r\nDUE;TZID=Europe/Berlin:20270115T170000\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:plain\r\nSUMMARY:plain\r\nEND:VTODO\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\n"
        "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nBEGIN:DAYLIGHT\r\n"
        "DTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
        "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "END:VCALENDAR\r\n");
  Ok({"import", folder_ + "/zoned.ics"});
  // An edit of another field, so the export below combines a changed note with a due time that
  // must stay as it was.
  Ok({"tasks", "set", "4", "--note", "edited"});
  std::string exported = folder_ + "/out.ics";
  Ok({"export", "--output", exported});
  // One VTIMEZONE, the one named, at the calendar's level; the due time as
  // python3-icalendar reads it is 17:00 in Berlin, 16:00 UTC.
  const char* script =
      "import sys, icalendar\n"
      "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
      "zones = [str(z['TZID']) for z in cal.subcomponents if z.name == 'VTIMEZONE']\n"
      "todo = [t for t in cal.walk('VTODO') if str(t['UID']) == 'zoned'][0]\n"
      "due = todo.decoded('DUE')\n"
      "print(zones, due.utcoffset().total_seconds(), due.hour, str(todo['DESCRIPTION']))\n";
  ToolResult read = RunProgram("/usr/bin/python3", {"-c", script, exported}, folder_);
  EXPECT_EQ(read.exit, 0) << read.err;
  // Berlin is one hour ahead of UTC in January, hence an offset of 3600 seconds. The list of zones
  // shows that the unused one was not written.
  EXPECT_EQ(read.out, "['Europe/Berlin'] 3600.0 17 edited\n") << ReadBytes(exported);
}

TEST_F(InterchangeTest, AChangedOccurrenceStaysWithItsTaskAndTheLaterOfTwoVtodosOfOneUidCounts) {
  // Kept as a separate string because the export is searched for exactly these bytes. It stands
  // before the task it belongs to, so the import cannot rely on the order.
  const std::string instance =
      "BEGIN:VTODO\r\nUID:weekly\r\nDTSTAMP:20260101T000000Z\r\nRECURRENCE-ID;VALUE=DATE:20270111\r\n"
      "SUMMARY:Review, the long one\r\nDUE;VALUE=DATE:20270112\r\nX-NOTE:moved a day\r\nEND:VTODO\r\n";
  Write("series.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + instance +
                          "BEGIN:VTODO\r\nUID:weekly\r\nSUMMARY:Review\r\nDUE;VALUE=DATE:20270104\r\n"
                          "RRULE:FREQ=WEEKLY\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:twice\r\nSUMMARY:first\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:twice\r\nSUMMARY:second\r\nEND:VTODO\r\n"
                          "BEGIN:VTODO\r\nUID:alone\r\nRECURRENCE-ID;VALUE=DATE:20270101\r\nSUMMARY:alone\r\nEND:VTODO\r\n"
                          "END:VCALENDAR\r\n");
  // Five VTODOs make three tasks: the changed occurrence joins its series, the second of the two
  // with UID twice replaces the first, and the occurrence without a series stands as a task by
  // itself.
  EXPECT_EQ(Ok({"import", folder_ + "/series.ics"}), "imported 3 tasks\n");
  std::vector<std::string> lines = Lines(Ok({"tasks", "list"}));
  ASSERT_EQ(lines.size(), 3u);
  // In the program's order: by subject, all of normal importance.
  EXPECT_NE(lines[0].find("\talone\t"), std::string::npos) << lines[0];
  // The due day and the subject are those of the series, not the 12 January and the longer title
  // of its changed occurrence.
  EXPECT_NE(lines[1].find("\t2027-01-04\tweekly\tReview\t"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\tsecond\t"), std::string::npos) << lines[2];
  // The series has the first oid although its occurrence came earlier in the file.
  Ok({"tasks", "set", "4", "--note", "every Monday"});
  // The lambda makes the export and then gives its path, so the file is written before it is read.
  std::string text = ReadBytes([&] {
    Ok({"export", "--output", folder_ + "/out.ics"});
    return folder_ + "/out.ics";
  }());
  EXPECT_NE(text.find("END:VTODO\r\n" + instance), std::string::npos) << text;   // right after its task, as it was
  ToolResult read = RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys, icalendar\n"
       "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
       "for t in cal.walk('VTODO'):\n"
       "    print(t['UID'], 'RECURRENCE-ID' in t, t['SUMMARY'], t.get('DESCRIPTION', '-'))\n",
       folder_ + "/out.ics"},
      folder_);
  // The new note is on the series alone, and the one without a series is still marked as an
  // occurrence.
  EXPECT_EQ(read.out,
            "weekly False Review every Monday\nweekly True Review, the long one -\ntwice False second -\n"
            "alone True alone -\n") << read.err;
}
