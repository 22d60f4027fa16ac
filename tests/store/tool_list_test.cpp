// tivvel-pim's filters of "tasks list" and the date words it takes, on a
// fixed clock: Thursday 2026-12-24.
#include <sstream>
#include "tool_fixture.h"

// Runs the tool's task listing on a handful of tasks with each filter combination and compares the
// subjects, in order, with a table; then sends date words through adding a task and reads the
// resulting day back. One helper cuts the subject column out of a tab-separated listing, the other
// cuts the due day out of a task's shown text. The clock comes from an environment variable, so a
// case that changes it has to put it back before the next one runs. Refused words come last, and a
// final listing shows that they left no task behind.
class ToolListTest : public ToolTest {
 public:
  // The subjects of a listing, in its order.
  static std::vector<std::string> Subjects(const std::string& listing) {
    // An empty listing yields an empty vector, which is what the cases without a match expect.
    std::vector<std::string> subjects;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string field;
      // A row is oid, state, importance, start, due, recurrence, subject, categories, so the
      // seventh read leaves the subject in field.
      for (int i = 0; i < 7; ++i) std::getline(fields, field, '\t');
      subjects.push_back(field);
    }
    return subjects;
  }
  std::string DueOf(const std::string& oid) {
    std::string shown = Ok({"tasks", "show", oid});
    size_t at = shown.find("due: ");
    // The label is five characters long: with it at 40 and the newline at 55, this takes the 10
    // characters from 45, a whole YYYY-MM-DD.
    return shown.substr(at + 5, shown.find('\n', at) - at - 5);
  }
};

TEST_F(ToolListTest, FiltersCombineAndTheListIsInTheProgramsOrder) {
  Add({"Pay rent", "--importance", "high", "--categories", "Home, Finance", "--due", "2026-12-20"});
  Add({"call plumber", "--categories", "home", "--due", "2026-12-24"});
  Add({"Sent invoices", "--categories", "Work", "--due", "2026-12-01", "--complete"});
  Add({"Read \u00c9mile", "--importance", "low"});
  Add({"\u00e9crire", "--categories", "Homework,Home office"});
  Add({"Zebra", "--importance", "high", "--categories", "Finance", "--due", "2027-01-05"});
  using List = std::vector<std::string>;
  // The bound of --due-before is exclusive: 2026-12-24 leaves out the plumber, due that day, and
  // "tomorrow" lets it in. Tasks without a due date do not match, while completed ones do.
  struct Case {
    std::vector<std::string> filters;
    List subjects;
  } cases[] = {
      {{}, {"Pay rent", "Zebra", "call plumber", "\u00e9crire", "Sent invoices", "Read \u00c9mile"}},
      {{"--pending"}, {"Pay rent", "Zebra", "call plumber", "\u00e9crire", "Read \u00c9mile"}},
      {{"--completed"}, {"Sent invoices"}},
      {{"--overdue"}, {"Pay rent"}},  // due today is not overdue yet; a complete task never is
      {{"--due-before", "2026-12-24"}, {"Pay rent", "Sent invoices"}},
      {{"--due-before", "tomorrow"}, {"Pay rent", "call plumber", "Sent invoices"}},
      {{"--category", "HOME"}, {"Pay rent", "call plumber"}},  // whole names only: not Homework
      {{"--category", "home office"}, {"\u00e9crire"}},
      {{"--category", "homework"}, {"\u00e9crire"}},
      {{"--category", ""}, {"Read \u00c9mile"}},
      {{"--category", "Hom"}, {}},
      {{"--text", "RENT"}, {"Pay rent"}},
      {{"--text", "\u00c9"}, {"\u00e9crire", "Read \u00c9mile"}},
      {{"--pending", "--category", "home", "--due-before", "today"}, {"Pay rent"}},
      {{"--overdue", "--category", "finance"}, {"Pay rent"}},
      {{"--completed", "--overdue"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"tasks", "list"};
    args.insert(args.end(), c.filters.begin(), c.filters.end());
    std::string shown;
    for (const auto& f : c.filters) shown += f + " ";
    EXPECT_EQ(Subjects(Ok(args)), c.subjects) << shown;
  }
  std::string json = Ok({"tasks", "list", "--json", "--pending", "--category", "finance"});
  // A missing "Pay rent" gives npos, which is not less than anything, so this fails then too.
  EXPECT_LT(json.find("\"Pay rent\""), json.find("\"Zebra\"")) << json;
  EXPECT_EQ(json.find("Sent invoices"), std::string::npos) << json;

  ToolResult both = Run({"tasks", "list", "--pending", "--completed"});
  // Contradictory states are a usage error, unlike --completed with --overdue, which is accepted
  // and matches nothing.
  EXPECT_EQ(both.exit, 2);
  EXPECT_NE(both.err.find("together"), std::string::npos) << both.err;
}

TEST_F(ToolListTest, DateWordsCountFromTheDeviceClock) {
  // A weekday means the next one strictly after today, one to seven days on. "eom" is the last day
  // of the clock's month, so it follows leap years.
  struct Case {
    const char* clock;  // null: the fixture's, Thursday 2026-12-24
    const char* word;
    const char* day;
  } cases[] = {
      {nullptr, "today", "2026-12-24"},
      {nullptr, "tomorrow", "2026-12-25"},
      {nullptr, "Yesterday", "2026-12-23"},
      {nullptr, "friday", "2026-12-25"},
      {nullptr, "thursday", "2026-12-31"},
      {nullptr, "thu", "2026-12-31"},  // today's weekday: a week on
      {nullptr, "mon", "2026-12-28"},
      {nullptr, "SUNDAY", "2026-12-27"},
      {nullptr, "wednesday", "2026-12-30"},
      {nullptr, "+3d", "2026-12-27"},
      {nullptr, "+10d", "2027-01-03"},
      {nullptr, "+2w", "2027-01-07"},
      {nullptr, "-1d", "2026-12-23"},
      {nullptr, "-1w", "2026-12-17"},
      {nullptr, "+0d", "2026-12-24"},
      {nullptr, "eom", "2026-12-31"},
      {nullptr, "2024-02-29", "2024-02-29"},
      {"2028-02-10T00:00", "eom", "2028-02-29"},
      {"2027-02-10T12:00", "eom", "2027-02-28"},
      {"2026-01-31T08:00", "+1d", "2026-02-01"},
      {"2026-12-27T09:00", "sunday", "2027-01-03"},
      {"2026-12-27T09:00", "sat", "2027-01-02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clock ? c.clock : "fixture clock") + " " + c.word);
    // The clock has to be set before the add, because the word is turned into a day when the task
    // is stored.
    if (c.clock) setenv("TIVVEL_CLOCK", c.clock, 1);
    EXPECT_EQ(DueOf(Add({"due", "--due", c.word})), c.day);
    setenv("TIVVEL_CLOCK", "2026-12-24T23:30", 1);
  }
  std::string oid = Add({"start", "--start", "tomorrow"});
  // The offset counts from today, not from the task's start: 24 December plus 7 is the 31st,
  // whereas the start would give 1 January.
  Ok({"tasks", "set", oid, "--due", "+1w"});
  EXPECT_NE(Ok({"tasks", "show", oid}).find("start: 2026-12-25\ndue: 2026-12-31\n"), std::string::npos);

  // Exit 2 is for a word of no known form, exit 1 for a well-formed one whose day the store does
  // not keep, including counts too large for 32 bits.
  struct Refused {
    const char* word;
    int exit;
  } refused[] = {{"someday", 2},
                 {"+3", 2},
                 {"3d", 2},
                 {"next monday", 2},
                 {"", 2},
                 {"+d", 2},
                 {"+1m", 2},
                 {"mo", 2},
                 {"2024-02-30", 1},
                 {"4501-01-01", 1},
                 {"+99999999d", 1},
                 {"-1000000w", 1},
                 {"+9999999999999w", 1}};
  for (const Refused& r : refused) {
    for (const char* option : {"--due", "--due-before"}) {
      SCOPED_TRACE(std::string(option) + " " + r.word);
      ToolResult result = std::string(option) == "--due" ? Run({"tasks", "add", "x", option, r.word})
                                                         : Run({"tasks", "list", option, r.word});
      EXPECT_EQ(result.exit, r.exit) << result.err;
      if (r.exit == 2) {
        EXPECT_NE(result.err.find("YYYY-MM-DD, today, tomorrow, yesterday"), std::string::npos) << result.err;
      }
    }
  }
  EXPECT_EQ(Subjects(Ok({"tasks", "list", "--text", "x"})), std::vector<std::string>{});  // none was added
}
