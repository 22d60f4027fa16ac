// One task as a calendar object of its own, as sync sends and receives it:
// what is written judged by python3-icalendar, and items refused with why.
#include <gtest/gtest.h>
#include <fstream>
#include "pim/vtodo.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// Reads a single task from calendar text and writes it back, checking the result both through the
// same reader and through an independent Python one, then goes through texts that must be refused.
// The sample here has a weekly VTODO and one moved occurrence under the same UID, along with two
// time zones of which only Berlin is used. Parsing fills a task object and writing turns that
// object into text again, so whatever reading drops would be absent from the written item.
constexpr const char* kZoned =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Other client//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\nTZOFFSETFROM:+0200\r\n"
    "TZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:19701101T020000\r\nTZOFFSETFROM:-0400\r\n"
    "TZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    "BEGIN:VTODO\r\nUID:review@example.com\r\nDTSTAMP:20261201T080000Z\r\nSEQUENCE:3\r\nSUMMARY:Weekly review\r\n"
    "DTSTART;TZID=Europe/Berlin:20270104T090000\r\nRRULE:FREQ=WEEKLY;COUNT=12\r\nLOCATION:Office\r\n"
    "X-CLIENT-FLAG:1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Review\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n"
    "END:VTODO\r\n"
    "BEGIN:VTODO\r\nUID:review@example.com\r\nDTSTAMP:20261201T080000Z\r\nRECURRENCE-ID;TZID=Europe/Berlin:20270111T090000\r\n"
    "SUMMARY:Weekly review (moved)\r\nDTSTART;TZID=Europe/Berlin:20270112T090000\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

// The VTODOs, their UIDs and the zones of a file, as python3-icalendar reads it.
constexpr const char* kShape =
    "import icalendar, sys\n"
    "c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
    "todos = c.walk('VTODO')\n"
    "print(len(todos), sorted(set(str(t['UID']) for t in todos)), [str(z['TZID']) for z in c.walk('VTIMEZONE')])\n";

TEST(VtodoItem, AnItemHoldsItsTaskWholeWithTheZonesItNames) {
  TempFolder folder;
  pim::FullTask task;
  std::string error;
  ASSERT_TRUE(pim::ReadItem(kZoned, &task, &error)) << error;
  EXPECT_EQ(task.interchange.uid, "review@example.com");
  EXPECT_EQ(task.record.fields.rule, "FREQ=WEEKLY;COUNT=12");
  std::string item = pim::WriteItem(task);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Python opens it.
  std::ofstream(folder.Path() + "/original.ics") << kZoned;
  std::ofstream(folder.Path() + "/item.ics") << item;
  ToolResult kept = RunProgram("/usr/bin/python3", {TIVVEL_ICAL_JUDGE, "kept", folder.Path() + "/original.ics",
                                                    folder.Path() + "/item.ics", "review@example.com", "PRIORITY",
                                                    "STATUS"}, folder.Path());
  EXPECT_EQ(kept.exit, 0) << kept.out << kept.err << item;
  ToolResult shape = RunProgram("/usr/bin/python3", {"-c", kShape, folder.Path() + "/item.ics"}, folder.Path());
  EXPECT_EQ(shape.exit, 0) << shape.err;
  // The moved occurrence under the same UID, and only the zone it names.
  EXPECT_EQ(shape.out, "2 ['review@example.com'] ['Europe/Berlin']\n") << item;

  pim::FullTask again;
  ASSERT_TRUE(pim::ReadItem(item, &again, &error)) << error;
  // Reading the written item again must give equal fields, so a task passed back and forth does
  // not drift.
  EXPECT_EQ(again.record.fields, task.record.fields);
  EXPECT_EQ(again.interchange.uid, task.interchange.uid);
  // Writing keeps the sequence number of the source, 3, and does not raise it.
  EXPECT_EQ(again.interchange.sequence, 3);
}

TEST(VtodoItem, AnItemThatIsNotOneTaskIsRefusedWithWhy) {
  auto calendar = [](const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + body + "END:VCALENDAR\r\n";
  };
  const struct {
    std::string text, error;
  } cases[] = {
      {"<html>not found</html>", "line 1: an iCalendar file begins with BEGIN:VCALENDAR"},
      {calendar("BEGIN:VTODO\r\nUID:a\r\nSUMMARY:cut"), "line 6: END:VTODO is missing"},
      {calendar("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:20270101T100000Z\r\nEND:VEVENT\r\n"), "the item holds no VTODO"},
      {calendar("BEGIN:VTODO\r\nUID:a\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:b\r\nEND:VTODO\r\n"),
       "the item holds the VTODOs of more than one UID"},
      {calendar("BEGIN:VTODO\r\nSUMMARY:no identity\r\nEND:VTODO\r\n"), "the item's VTODO has no UID"},
      {calendar("BEGIN:VTODO\r\nUID:a\r\nPRIORITY:12\r\nEND:VTODO\r\n"), "line 6: PRIORITY must be 0 to 9"},
  };
  for (const auto& c : cases) {
    // Task and error are new for every case, so a message left by an earlier one cannot satisfy
    // the comparison.
    pim::FullTask task;
    std::string error;
    EXPECT_FALSE(pim::ReadItem(c.text, &task, &error)) << c.text;
    // The full message is compared, including whether it names a line: faults in the text do,
    // while faults of the item as a whole do not.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
