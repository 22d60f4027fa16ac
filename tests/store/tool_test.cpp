// tivvel-pim, run as a user runs it: commands, output, errors, exit codes.
#include <sqlite3.h>
#include <algorithm>
#include <filesystem>
#include "tool_fixture.h"
#include "windbase.h"

// Drives the command line tool through adding, showing, changing, completing and deleting tasks,
// iCalendar export and import, database commands and the demo, checking output text, error text
// and exit code. The tests work on a store in the fixture's folder, and some name further stores
// there so that imported tasks stay apart. Time zone, busy timeout and temporary folder are set in
// the environment before the run they are meant for. Tests of failing commands finish by listing
// the store, which shows that a refused command left nothing half done.
TEST_F(ToolTest, AddShowSetAndDeleteATask) {
  std::string oid = Add({"Pay rent", "--importance", "high", "--categories", "Home, Finance", "--start",
                         "2024-03-01", "--due=2024-03-05", "--recurrence", "monthly", "--note", "say \"hi\"\n"});
  EXPECT_GT(std::stoi(oid), 0);
  std::string shownJson = Ok({"tasks", "show", oid, "--json"});
  // The tool makes up both values, so they are read from a first run and spliced into the exact
  // text expected of the second.
  std::string uid = JsonField(shownJson, "uid"), created = JsonField(shownJson, "created");
  EXPECT_TRUE(std::regex_match(created, std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:00Z"))) << created;
  // Comparing the whole object pins the order of the keys, the escaping of quotes and newline in
  // the note, and the null rule. Modified equals created and sequence is 0 because nothing has
  // changed the task yet.
  EXPECT_EQ(Ok({"tasks", "show", oid, "--json"}),
            "{\"oid\": " + oid + ", \"uid\": \"" + uid + "\", \"subject\": \"Pay rent\", \"categories\": \"Home, Finance\", \"importance\": "
            "\"high\", \"start\": \"2024-03-01\", \"due\": \"2024-03-05\", \"complete\": false, \"recurring\": true, "
            "\"recurrence\": \"monthly\", \"rule\": null, \"note\": \"say \\\"hi\\\"\\n\", \"created\": \"" + created +
            "\", \"modified\": \"" + created + "\", \"sequence\": 0}\n");
  // Sets three fields and clears a fourth in one command; due and categories are not named, so
  // they must come through unchanged.
  Ok({"tasks", "set", oid, "--subject", "Pay the rent", "--no-start", "--importance", "low", "--recurrence", "once"});
  std::string shown = Ok({"tasks", "show", oid});
  EXPECT_NE(shown.find("subject: Pay the rent\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("start: none\n"), std::string::npos);
  EXPECT_NE(shown.find("due: 2024-03-05\n"), std::string::npos);
  EXPECT_NE(shown.find("importance: low\n"), std::string::npos);
  EXPECT_NE(shown.find("categories: Home, Finance\n"), std::string::npos);   // untouched fields stay

  Ok({"tasks", "set", oid, "--complete"});
  EXPECT_NE(Ok({"tasks", "show", oid, "--json"}).find("\"complete\": true"), std::string::npos);
  Ok({"tasks", "set", oid, "--incomplete"});
  EXPECT_NE(Ok({"tasks", "show", oid, "--json"}).find("\"complete\": false"), std::string::npos);

  std::string list = Ok({"tasks", "list"});
  // The whole row is compared, so the switch to complete and back must have left due date,
  // recurrence and categories alone.
  EXPECT_EQ(list, oid + "\topen\tlow\t-\t2024-03-05\tonce\tPay the rent\tHome, Finance\n");
  Ok({"tasks", "delete", oid});
  EXPECT_EQ(Ok({"tasks", "list", "--json"}), "[]\n");
  EXPECT_EQ(Run({"tasks", "show", oid}).exit, 1);
}

TEST_F(ToolTest, CompletingARecurringTaskKeepsTheDoneOccurrence) {
  // One month after 31 January there is no 31st, so the next occurrence falls on the last day of
  // February, the 29th in 2024.
  std::string oid = Add({"Water plants", "--due", "2024-01-31", "--recurrence", "monthly"});
  Ok({"tasks", "complete", oid});
  std::string list = Ok({"tasks", "list"});
  // The open, still recurring task keeps its oid and moves on to the next date.
  EXPECT_NE(list.find(oid + "\topen\tnormal\t-\t2024-02-29\tmonthly\tWater plants"), std::string::npos) << list;
  // The done occurrence is a separate task that no longer recurs. Its oid is not known here, so
  // the search starts at the tab behind it.
  EXPECT_NE(list.find("\tdone\tnormal\t-\t2024-01-31\tonce\tWater plants"), std::string::npos) << list;
}

TEST_F(ToolTest, ErrorsSayWhatIsWrongWithTheirExitCode) {
  // The one task that has to survive all the failing commands below unchanged.
  std::string oid = Add({"exists"});
  // Exit 2 means the command line itself is malformed, exit 1 that a well-formed request cannot be
  // carried out. So 24-01-01 gives 2 for its shape, but 2024-02-30 gives 1 because no such day
  // exists; likewise 99999999999 is too large to be an oid, while -1 is read as one that no task
  // has.
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* message;
  } cases[] = {
      {{}, 2, "no command"},
      {{"tasks"}, 2, "unknown command"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"tasks", "list", "--colour"}, 2, "unknown option --colour"},
      {{"tasks", "list", "--due", "2024-01-01"}, 2, "--due does not apply"},
      {{"tasks", "add"}, 2, "operand is missing"},
      {{"tasks", "add", "a", "b"}, 2, "too many operands"},
      {{"tasks", "add", "x", "--due"}, 2, "--due needs a value"},
      {{"tasks", "show", "twelve"}, 2, "is not an oid"},
      {{"tasks", "show", "99999999999"}, 2, "is not an oid"},
      {{"tasks", "set", oid}, 2, "nothing to change"},
      {{"tasks", "set", oid, "--complete", "--incomplete"}, 2, "together"},
      {{"tasks", "show", "424242"}, 1, "no task with oid 424242"},
      {{"tasks", "delete", "424242"}, 1, "no task with oid 424242"},
      {{"tasks", "complete", "-1"}, 1, "no task with oid -1"},
      {{"tasks", "set", "1", "--subject", "db"}, 1, "no task with oid 1"},   // oid 1 is a database
      {{"tasks", "add", "x", "--due", "2024-02-30"}, 1, "not a date the store keeps"},
      {{"tasks", "add", "x", "--start", "24-01-01"}, 2, "--start takes YYYY-MM-DD"},
      {{"tasks", "add", "x", "--due", "4501-01-01"}, 1, "not a date the store keeps"},   // the day that means "none"
      {{"tasks", "add", "x", "--importance", "urgent"}, 1, "importance is low, normal or high"},
      {{"tasks", "add", "x", "--recurrence", "hourly"}, 1, "recurrence is"},
      {{"import", "/nonexistent/file.ics"}, 1, "cannot read"},
      {{"db", "write", "A name far too long for a database"}, 1, "1 to 31 characters"},
      {{"--store", folder_, "tasks", "list"}, 1, "not a regular file"},
  };
  for (const Case& c : cases) {
    ToolResult r = Run(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.exit, c.exit) << shown << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << r.err;
    // rfind with position 0 can match at the very start only, so this asks whether the message
    // begins with the program's name.
    EXPECT_EQ(r.err.rfind("tivvel-pim: ", 0), 0u) << shown;
  }
  // Equality with a single row proves that none of the refused adds left a task. The tab before
  // the newline ends the subject; the categories after it are empty.
  EXPECT_EQ(Ok({"tasks", "list"}), oid + "\topen\tnormal\t-\t-\tonce\texists\t\n");
}

TEST_F(ToolTest, HelpAndABusyStore) {
  ToolResult help = Run({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("usage: tivvel-pim"), std::string::npos);
  EXPECT_EQ(Run({"tasks", "list", "-h"}).exit, 0);
  Add({"first"});
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write, and this connection holds
  // it while the tool runs.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // A short wait makes the tool give up soon; it has to be set before the run and the lock kept
  // until the run returns.
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "100", 1);
  ToolResult busy = Run({"tasks", "add", "second"});
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(busy.exit, 1);
  EXPECT_NE(busy.err.find("busy"), std::string::npos) << busy.err;
  // A script that takes the new oid from standard output must get nothing when the add failed.
  EXPECT_EQ(busy.out, "");
}

TEST_F(ToolTest, ICalendarRoundTripKeepsEveryFieldAsAnOutsideReaderSeesIt) {
  Add({"Renew passport", "--importance", "high", "--categories", "Personal, Travel;abroad, C:\\ drive", "--start",
       "2024-02-10", "--due", "2024-03-01", "--note", "Photos first; two copies,\nthen the form"});
  Add({"Pay rent", "--categories", "Home", "--due", "2024-03-05", "--recurrence", "monthly"});
  Add({"\u00c9crire \u00e0 Zo\u00eb \xF0\x9F\x93\xAE", "--importance", "low", "--recurrence", "daily", "--start",
       "2024-01-01"});
  Add({"Weekly review", "--recurrence", "weekly"});
  Add({"Birthday", "--recurrence", "yearly", "--due", "2024-02-29"});
  Add({"Done already", "--complete", "--categories", "Work"});
  // Complete, recurring and due on the last day of the range, so there is no later day for a next
  // occurrence; it must still be carried over as it stands.
  Add({"Done and recurring", "--complete", "--recurrence", "weekly", "--due", "9999-12-31", "--categories", "A, B"});
  Add({""});
  std::string longSubject, manyCategories;   // folded lines, never inside a character
  // Forty rounds of a two-byte and a four-byte character make 240 bytes, well over the 75 octets
  // iCalendar recommends for a line, so the subject has to be folded several times.
  for (int i = 0; i < 40; ++i) longSubject += "\u00e9\xF0\x9F\x93\xAE";
  for (int i = 0; i < 20; ++i) manyCategories += (i ? ", Cat\u00e9gorie " : "Cat\u00e9gorie ") + std::to_string(i) + ";x";
  Add({longSubject, "--categories", manyCategories, "--note", longSubject});
  // Every day the store keeps comes back as that day: both ends of its
  // range, the days around the one that means "none", and past libical's
  // own limit of the year 3000.
  for (const char* day : {"0100-01-01", "0100-01-02", "1899-12-29", "1899-12-30", "1970-01-01", "2038-01-19",
                          "3000-12-31", "3001-01-01", "4500-12-31", "4501-01-02", "9999-12-30", "9999-12-31"})
    Add({std::string("on ") + day, "--start", day, "--due", day});
  // Taken once, before the zone changes, so every zone is held to the same listing.
  std::string original = Ok({"tasks", "list", "--json"});

  // COMPLETED is the moment the local day began, in UTC: in a zone far east
  // of UTC that is the day before, in one far west the same day.
  int round = 0;
  // These zones lie 14 hours ahead of UTC and 11 behind it, so a day wrongly converted through UTC
  // would shift in one of them.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
    SCOPED_TRACE(zone);
    SetZone(zone);
    // A new store for each zone; importing into the previous one would add to its tasks and the
    // listing would no longer match.
    std::string exported = folder_ + "/tasks.ics", other = folder_ + "/other" + std::to_string(++round) + ".sqlite";
    Export(exported);
    // Eight tasks written out above, the long one and twelve days make 21.
    EXPECT_EQ(Ok({"--store", other, "import", exported}), "imported 21 tasks\n");
    // The new store hands out its own oids, so they are left out of the comparison; uid, created,
    // modified and sequence have to match.
    EXPECT_EQ(WithoutOids(Ok({"--store", other, "tasks", "list", "--json"})), WithoutOids(original));
    Export(folder_ + "/again.ics", other);
    // One CATEGORIES line, its names escaped as TEXT is (RFC 5545 3.3.11).
    std::string text = ReadBytes(exported);
    // The commas between names are separators and stay bare, while a semicolon or backslash inside
    // a name is escaped. The line breaks at both ends show that this is one complete line.
    EXPECT_NE(text.find("\r\nCATEGORIES:Personal,Travel\\;abroad,C:\\\\ drive\r\n"), std::string::npos) << text;
  }
}

TEST_F(ToolTest, ImportMapsPrioritiesAndCategoriesOfOtherPrograms) {
  // Priority 3 becomes high, 7 low, and both 5 and 0 normal. The two CATEGORIES lines are joined
  // into one list. Unfolding drops the line break and one space, so the second space in front of
  // "summary" belongs to the text. COMPLETED without a STATUS is enough to make a task done.
  Write("in.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
        "BEGIN:VTODO\r\nUID:1\r\nSUMMARY:p3\r\nPRIORITY:3\r\nCATEGORIES:A,B\r\nCATEGORIES:C\\;D,E\\\\F\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:2\r\nSUMMARY:p5 with a long folded\r\n  summary\r\nPRIORITY:5\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:3\r\nSUMMARY:p7\r\nPRIORITY:7\r\nDUE:20240305T120000Z\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:4\r\nSUMMARY:p0\r\nPRIORITY:0\r\nCOMPLETED:20240101T100000Z\r\nEND:VTODO\r\n"
        "BEGIN:VEVENT\r\nUID:5\r\nSUMMARY:not a task\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
  // The VEVENT is passed over without an error and is not counted.
  EXPECT_EQ(Ok({"import", folder_ + "/in.ics"}), "imported 4 tasks\n");
  std::string list = Ok({"tasks", "list"});
  EXPECT_NE(list.find("\topen\thigh\t-\t-\tonce\tp3\tA, B, C;D, E\\F\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\topen\tnormal\t-\t-\tonce\tp5 with a long folded summary\t\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\topen\tlow\t-\t2024-03-05\tonce\tp7\t\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\tdone\tnormal\t-\t-\tonce\tp0\t\n"), std::string::npos) << list;
}

TEST_F(ToolTest, ImportPutsATimeOnTheDayItFallsOnHere) {
  // Auckland is 13 hours ahead in December, so 23:00 UTC on the 24th is noon on the 25th. In June
  // it is 12 ahead: 12:00:00 UTC is midnight, the first moment of 1 July, and one second earlier
  // is still 30 June. A time with a TZID keeps the date written in it: 23:00 in New York is
  // already the 25th in Auckland, but the 24th is stored.
  struct Case {
    const char* zone;
    const char* property;
    const char* day;   // as tasks list shows start and due
  } cases[] = {
      {"Pacific/Auckland", "DUE:20261224T230000Z", "-\t2026-12-25"},         // UTC: the local day
      {"America/Los_Angeles", "DUE:20261225T050000Z", "-\t2026-12-24"},
      {"UTC", "DUE:20261224T230000Z", "-\t2026-12-24"},
      {"Pacific/Auckland", "DTSTART:20260630T120000Z", "2026-07-01\t-"},     // winter there: +12
      {"Pacific/Auckland", "DTSTART:20260630T115959Z", "2026-06-30\t-"},
      {"Pacific/Auckland", "DUE:99991231T100000Z", "-\t9999-12-31"},
      {"Pacific/Auckland", "DUE:20261224T230000", "-\t2026-12-24"},          // floating: its own day
      {"Pacific/Auckland", "DUE;TZID=America/New_York:20261224T230000", "-\t2026-12-24"},
      {"America/Los_Angeles", "DUE;VALUE=DATE:20261224", "-\t2026-12-24"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.property);
    SetZone(c.zone);
    Write("in.ics", std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:t\r\n") + c.property +
                        "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // Each case gets its own store, so the row found below can only come from this case's import.
    std::string store = folder_ + "/zone" + std::to_string(++round) + ".sqlite";
    EXPECT_EQ(Ok({"--store", store, "import", folder_ + "/in.ics"}), "imported 1 task\n");
    // The expected text spans the start and due columns together, so a date put in the wrong one
    // fails as well.
    EXPECT_NE(Ok({"--store", store, "tasks", "list"}).find("\topen\tnormal\t" + std::string(c.day) + "\tonce\tt\t"),
              std::string::npos);
  }
}

TEST_F(ToolTest, ImportTakesAByteOrderMarkAndStandardInput) {
  const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nSUMMARY:one\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  Write("bom.ics", "\xEF\xBB\xBF" + calendar);
  EXPECT_EQ(Ok({"import", folder_ + "/bom.ics"}), "imported 1 task\n");
  Write("plain.ics", calendar);
  // Standard input is read through a temporary file in TMPDIR, gone after.
  std::string scratch = folder_ + "/scratch";
  std::filesystem::create_directory(scratch);
  const char* given = std::getenv("TMPDIR");
  // Copied because a later setenv may invalidate the pointer from getenv; afterwards given only
  // tells whether the variable was set at all.
  std::string tmpdir = given ? given : "";
  setenv("TMPDIR", scratch.c_str(), 1);
  ToolResult piped = Run({"import", "-"}, folder_ + "/plain.ics");
  EXPECT_EQ(piped.exit, 0) << piped.err;
  EXPECT_EQ(piped.out, "imported 1 task\n");
  EXPECT_TRUE(std::filesystem::is_empty(scratch));
  setenv("TMPDIR", (folder_ + "/missing").c_str(), 1);
  ToolResult nowhere = Run({"import", "-"}, folder_ + "/plain.ics");
  // Put back before the checks, so that later runs do not inherit the folder that does not exist.
  if (given) setenv("TMPDIR", tmpdir.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_EQ(nowhere.exit, 1);
  EXPECT_EQ(nowhere.err.rfind("tivvel-pim: cannot make a temporary file in " + folder_ + "/missing: ", 0), 0u) << nowhere.err;
  Write("bad.ics", "BEGIN:VCALENDAR\r\nSUMMARY:x\r\n");
  ToolResult bad = Run({"import", "-"}, folder_ + "/bad.ics");
  EXPECT_EQ(bad.exit, 1);
  // The message names standard input, not the temporary file the text was read through.
  EXPECT_EQ(bad.err.rfind("tivvel-pim: standard input: line 2: ", 0), 0u) << bad.err;
  std::string list = Ok({"tasks", "list"});
  // Two rows: one from the file with the mark, one from the piped import. The two failed imports
  // added none.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;
}

TEST_F(ToolTest, ALongFoldedLineImportsWhole) {
  // Long enough to span many of libical's read buffers, with escapes and
  // characters of several bytes at every position across their edges.
  std::string summary, folded = "SUMMARY:";
  // Every third round adds three bytes and the others eight, about 126 KB in all, with separators
  // and backslashes that need escaping.
  for (int i = 0; i < 20000; ++i) summary += i % 3 ? "a\u00e9\xF0\x9F\x93\xAE;" : "b,\\";
  std::string escaped;
  for (char c : summary) escaped += c == ';' || c == ',' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  // Cuts every 60 bytes without regard to content. Three rounds escape to 23 bytes, which shares
  // no factor with 60, so cuts fall at each place in the pattern, also inside a character or
  // between a backslash and what it escapes. The reader must join the lines before it decodes
  // them.
  for (size_t at = 0; at < escaped.size(); at += 60) folded += (at ? "\r\n " : "") + escaped.substr(at, 60);
  Write("long.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\n" + folded + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  EXPECT_EQ(Ok({"import", folder_ + "/long.ics"}), "imported 1 task\n");
  std::string shown = Ok({"tasks", "list"});
  // Starting at the first tab skips the oid, which is not known here.
  EXPECT_EQ(shown.substr(shown.find('\t')), "\topen\tnormal\t-\t-\tonce\t" + summary + "\t\n");
}

TEST_F(ToolTest, ABadImportChangesNothingAndNamesTheLine) {
  std::string kept = Add({"kept"});
  // A valid task in front of each later error: it must not be stored either, so the import has to
  // be all or nothing.
  const std::string good = "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VTODO\nSUMMARY:fine\nEND:VTODO\n";   // lines 1-5
  struct Case {
    std::string text;
    const char* line;
  } cases[] = {
      {"", "line 1:"},
      {"hello\n", "line 1:"},
      {good + "BEGIN:VTODO\nDTSTART;VALUE=DATE:20241340\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nDUE:tomorrow\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nPRIORITY:12\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nRRULE:FREQ=SOMETIMES\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nRRULE:INTERVAL=2\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nno colon here\nEND:VTODO\nEND:VCALENDAR\n", "line 7:"},
      {good + "BEGIN:VTODO\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n", "line 8:"},
      {good + "BEGIN:VTODO\nSUMMARY:x\nEND:VTODO\n", "line 8:"},
      {good + "END:VCALENDAR\nSUMMARY:after\n", "line 7:"},
  };
  for (const Case& c : cases) {
    Write("bad.ics", c.text);
    ToolResult r = Run({"import", folder_ + "/bad.ics"});
    EXPECT_EQ(r.exit, 1) << c.text;
    EXPECT_NE(r.err.find(c.line), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find("nothing imported"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Ok({"tasks", "list"}), kept + "\topen\tnormal\t-\t-\tonce\tkept\t\n");
}

TEST_F(ToolTest, DatabasesCanBeListedAndWritten) {
  // A fresh store already has these three, with oids 1 to 3 and a record count of 0 in the last
  // column.
  EXPECT_EQ(Ok({"db", "list"}), "1\tTasks Database\t0\n2\tContacts Database\t0\n3\tAppointments Database\t0\n");
  std::string first = Ok({"db", "write", "Contacts Database"});
  // No database of this name exists yet; the write creates it along with its first record.
  std::string second = Ok({"db", "write", "Notes"});
  EXPECT_NE(first, second);
  std::string list = Ok({"db", "list"});
  EXPECT_NE(list.find("2\tContacts Database\t1\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\tNotes\t1\n"), std::string::npos) << list;
  CEOIDINFO info{};
  // Looks the printed number up from the test's own process, to prove that it is the oid of the
  // record and not of the database just created.
  ASSERT_TRUE(CeOidGetInfo(static_cast<CEOID>(std::stoul(second)), &info));
  EXPECT_EQ(info.wObjType, OBJTYPE_RECORD);
}

TEST_F(ToolTest, DemoFillsTheStore) {
  EXPECT_EQ(Ok({"demo"}), "added 12 sample tasks\n");
  std::string json = Ok({"tasks", "list", "--json"});
  EXPECT_NE(json.find("\"importance\": \"high\""), std::string::npos);
  EXPECT_NE(json.find("\"recurring\": true"), std::string::npos);
  EXPECT_NE(json.find("\"complete\": true"), std::string::npos);
}
