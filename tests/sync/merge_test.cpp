// The three-way merge of a task, as a table of cases: each side is the
// VTODO another client (or this store) would hold, read as sync reads it.
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>
#include "pim/vtodo.h"
#include "sync/merge.h"

namespace {

using tivvel::sync::Merge;
using tivvel::sync::MergeResult;
using tivvel::sync::Side;

// A VTODO of UID task-1 holding lines, last modified at stamp (a UTC
// date-time); "" for a side that has no such task.
struct Version {
  // Property lines, each ending in CRLF, that Read puts between LAST-MODIFIED and END:VTODO. A
  // null pointer is what makes Read return no task; an empty string would still give a task-1 that
  // has only its UID and stamp.
  const char* lines;
  // The same moment as kEarly, so a row that gives no stamps has its sides tied on time.
  const char* modified = "20261210T100000Z";
};

// Builds a whole calendar around the lines and parses it, so the rows reach Merge in the form
// pim::ReadItem gives them. Text that does not parse is recorded as a failure, but the function
// still returns the task as far as it was filled.
std::optional<pim::FullTask> Read(const Version& version) {
  if (!version.lines) return std::nullopt;
  // The explicit std::string turns the chain of + into string concatenation. The UID is fixed, so
  // the versions in a row are versions of one task.
  std::string text = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VTODO\r\nUID:task-1\r\n") +
                     "LAST-MODIFIED:" + version.modified + "\r\n" + version.lines + "END:VTODO\r\nEND:VCALENDAR\r\n";
  pim::FullTask task;
  std::string error;
  // EXPECT and not ASSERT, because gtest's fatal assertions return void and this function returns
  // a value.
  EXPECT_TRUE(pim::ReadItem(text, &task, &error)) << error << "\n" << text;
  return task;
}

// The kept pieces of a task, in an order of their own: the merge keeps the
// lines of each property together, not the order between properties.
std::vector<std::string> Pieces(const pim::FullTask& task) {
  std::vector<std::string> pieces;
  for (const pim::KeptPiece& piece : pim::KeptPieces(task.interchange.kept)) pieces.push_back(piece.text);
  // Sorting makes the comparison ignore order but still count duplicates: a line kept twice does
  // not equal the same line kept once.
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

// The rows fill this by position, so a field added or moved here changes the meaning of the values
// in every row below it.
struct Case {
  const char* name;
  Version base, local, remote;
  Version merged;   // lines null: no task
  // Compared exactly and in order. A modelled field goes by the store's name ("subject"), a kept
  // property by its iCalendar name ("LOCATION"). An empty list also means that no conflict copy
  // may exist.
  std::vector<std::string> conflicts;
  // Checked only when a conflict copy exists; in the rows without conflicts, kLocal is just a
  // filler.
  Side loser = Side::kLocal;
  // Whether the merged task differs from what that side holds now. When the remote subject wins
  // and nothing else changed, the result equals the remote version, giving true, false; when each
  // side adds something, both are true.
  bool localDiffers, remoteDiffers;
  // Set in the two rows where one side deleted the task and the other changed it.
  bool restored = false;
};

constexpr const char* kEarly = "20261210T100000Z";
constexpr const char* kLate = "20261211T100000Z";

// Each row reads name, base, local, remote, merged, conflicts, loser, localDiffers, remoteDiffers,
// restored. In the row where local is later, both sides changed SUMMARY, so local's "Plan the
// trip" wins, while PRIORITY went from 5 to 1 on the remote only and is taken from there. The
// result matches neither side, hence true, true. The stamps and SEQUENCE of the merged column are
// not compared, so rows may leave them out.
const Case kCases[] = {
    {"different fields changed on each side are both kept",
     {"SUMMARY:Plan trip\r\nDESCRIPTION:old\r\n"},
     {"SUMMARY:Plan the trip\r\nDESCRIPTION:old\r\n"},
     {"SUMMARY:Plan trip\r\nDESCRIPTION:book the train\r\n"},
     {"SUMMARY:Plan the trip\r\nDESCRIPTION:book the train\r\n"},
     {}, Side::kLocal, true, true},
    {"one field changed on both sides: the later side wins, the other is a conflict copy",
     {"SUMMARY:Plan trip\r\n"},
     {"SUMMARY:Plan the trip\r\n", kEarly},
     {"SUMMARY:Plan a trip\r\n", kLate},
     {"SUMMARY:Plan a trip\r\n", kLate},
     {"subject"}, Side::kLocal, true, false},
    {"the local side later wins the field, the rest still merges",
     {"SUMMARY:Plan trip\r\nPRIORITY:5\r\n"},
     {"SUMMARY:Plan the trip\r\nPRIORITY:5\r\n", kLate},
     {"SUMMARY:Plan a trip\r\nPRIORITY:1\r\n", kEarly},
     {"SUMMARY:Plan the trip\r\nPRIORITY:1\r\n"},
     {"subject"}, Side::kRemote, true, true},
    {"a tie on LAST-MODIFIED goes to the higher SEQUENCE",
     {"SUMMARY:a\r\n"},
     {"SUMMARY:b\r\nSEQUENCE:3\r\n", kEarly},
     {"SUMMARY:c\r\nSEQUENCE:2\r\n", kEarly},
     {"SUMMARY:b\r\n"},
     {"subject"}, Side::kRemote, false, true},
    {"the same change on both sides is no conflict",
     {"SUMMARY:a\r\nDUE;VALUE=DATE:20270101\r\n"},
     {"SUMMARY:b\r\nDUE;VALUE=DATE:20270101\r\n"},
     {"SUMMARY:b\r\nDUE;VALUE=DATE:20270102\r\n"},
     {"SUMMARY:b\r\nDUE;VALUE=DATE:20270102\r\n"},
     {}, Side::kLocal, true, false},
    {"a property the store does not model changes beside a field",
     {"SUMMARY:a\r\nLOCATION:Room 1\r\n"},
     {"SUMMARY:b\r\nLOCATION:Room 1\r\n"},
     {"SUMMARY:a\r\nLOCATION:Room 2\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"},
     {"SUMMARY:b\r\nLOCATION:Room 2\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n"},
     {}, Side::kLocal, true, true},
    {"a kept property changed on both sides is a conflict of its own",
     {"SUMMARY:a\r\nLOCATION:Room 1\r\nX-COLOR:red\r\n"},
     {"SUMMARY:a\r\nLOCATION:Room 2\r\nX-COLOR:red\r\n", kLate},
     {"SUMMARY:a\r\nLOCATION:Room 3\r\nX-COLOR:blue\r\n", kEarly},
     {"SUMMARY:a\r\nLOCATION:Room 2\r\nX-COLOR:blue\r\n"},
     {"LOCATION"}, Side::kRemote, true, true},
    {"a property deleted on one side is deleted",
     {"SUMMARY:a\r\nURL:https://example.com/a\r\n"},
     {"SUMMARY:a\r\nURL:https://example.com/a\r\nDESCRIPTION:more\r\n"},
     {"SUMMARY:a\r\n"},
     {"SUMMARY:a\r\nDESCRIPTION:more\r\n"},
     {}, Side::kLocal, true, true},
    {"a kept line of a field goes with the field's side",
     {"SUMMARY:a\r\n"},
     {"SUMMARY:a\r\nDESCRIPTION:x\r\n"},
     {"SUMMARY;LANGUAGE=de:b\r\n"},
     {"SUMMARY;LANGUAGE=de:b\r\nDESCRIPTION:x\r\n"},
     {}, Side::kLocal, true, true},
    {"the recurrence moves with its rule, the start apart",
     {"SUMMARY:a\r\nDTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY\r\n"},
     {"SUMMARY:a\r\nDTSTART;VALUE=DATE:20270105\r\nRRULE:FREQ=WEEKLY\r\n"},
     {"SUMMARY:a\r\nDTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=8\r\n"},
     {"SUMMARY:a\r\nDTSTART;VALUE=DATE:20270105\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=8\r\n"},
     {}, Side::kLocal, true, true},
    // The store gives a task completed without its day the day it learnt of
    // it; the server's copy still has none.
    {"a completion without its day is the same completion",
     {"SUMMARY:a\r\nSTATUS:COMPLETED\r\n"},
     {"SUMMARY:a\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261205T000000Z\r\n"},
     {"SUMMARY:b\r\nSTATUS:COMPLETED\r\n"},
     {"SUMMARY:b\r\nSTATUS:COMPLETED\r\nCOMPLETED:20261205T000000Z\r\n"},
     {}, Side::kLocal, true, false},
    {"without a base, one UID on both sides merges as against an empty task",
     {nullptr},
     {"SUMMARY:Call the bank\r\nDUE;VALUE=DATE:20270110\r\n"},
     {"SUMMARY:Call the bank\r\nLOCATION:Branch office\r\n"},
     {"SUMMARY:Call the bank\r\nDUE;VALUE=DATE:20270110\r\nLOCATION:Branch office\r\n"},
     {}, Side::kLocal, true, true},
    {"without a base, two subjects conflict and the later one wins",
     {nullptr},
     {"SUMMARY:Call the bank\r\n", kLate},
     {"SUMMARY:Phone the bank\r\n", kEarly},
     {"SUMMARY:Call the bank\r\n"},
     {"subject"}, Side::kRemote, false, true},
    {"deleted here, changed there: the change comes back",
     {"SUMMARY:a\r\n"},
     {nullptr},
     {"SUMMARY:b\r\n"},
     {"SUMMARY:b\r\n"},
     {}, Side::kLocal, true, false, true},
    {"changed here, deleted there: it goes back there",
     {"SUMMARY:a\r\n"},
     {"SUMMARY:a\r\nPRIORITY:1\r\n"},
     {nullptr},
     {"SUMMARY:a\r\nPRIORITY:1\r\n"},
     {}, Side::kLocal, false, true, true},
    {"deleted there, unchanged here: it goes here",
     {"SUMMARY:a\r\n"},
     {"SUMMARY:a\r\n"},
     {nullptr},
     {nullptr},
     {}, Side::kLocal, true, false},
    {"deleted here, unchanged there: it goes there",
     {"SUMMARY:a\r\n"},
     {nullptr},
     {"SUMMARY:a\r\n"},
     {nullptr},
     {}, Side::kLocal, false, true},
    {"new there: it comes here",
     {nullptr},
     {nullptr},
     {"SUMMARY:new\r\n"},
     {"SUMMARY:new\r\n"},
     {}, Side::kLocal, true, false},
    {"gone on both sides",
     {"SUMMARY:a\r\n"},
     {nullptr},
     {nullptr},
     {nullptr},
     {}, Side::kLocal, false, false},
    {"equal sides stay as they are",
     {"SUMMARY:a\r\n"},
     {"SUMMARY:b\r\nX-Y:1\r\n"},
     {"SUMMARY:b\r\nX-Y:1\r\n"},
     {"SUMMARY:b\r\nX-Y:1\r\n"},
     {}, Side::kLocal, false, false},
};

class MergeCase : public ::testing::TestWithParam<Case> {};

TEST_P(MergeCase, MergesAsTheTableSays) {
  const Case& c = GetParam();
  setenv("TZ", "UTC", 1);   // a COMPLETED at midnight UTC is the store's own form of that day
  // The C library caches the zone, so the new TZ is sure to count only after this call.
  tzset();
  // The expected task goes through the same reader as the inputs, so parsed tasks are compared and
  // not their text.
  auto base = Read(c.base), local = Read(c.local), remote = Read(c.remote), expected = Read(c.merged);
  // Only the local task has a row in the store. The number is arbitrary but not 0, so that the
  // check below can tell a kept oid from a missing one.
  if (local) local->record.oid = 7;
  // An absent side is passed as a null pointer. The last argument is the current time, which the
  // table does not check; the Merge test further down does.
  MergeResult result = Merge(base ? &*base : nullptr, local ? &*local : nullptr, remote ? &*remote : nullptr,
                             1798000000);
  EXPECT_EQ(result.conflicts, c.conflicts);
  EXPECT_EQ(result.localDiffers, c.localDiffers);
  EXPECT_EQ(result.remoteDiffers, c.remoteDiffers);
  EXPECT_EQ(result.restored, c.restored);
  // Fatal, because the block below dereferences result.merged whenever a task is expected.
  ASSERT_EQ(result.merged.has_value(), expected.has_value());
  if (expected) {
    EXPECT_EQ(result.merged->record.fields, expected->record.fields);
    // The completion is held beside fields in the record, so comparing fields alone would not
    // cover it. The row about a completion without its day depends on this check.
    EXPECT_EQ(result.merged->record.completed, expected->record.completed);
    EXPECT_EQ(Pieces(*result.merged), Pieces(*expected));
    EXPECT_EQ(result.merged->interchange.uid, "task-1");
    // A task that exists here keeps its oid, so that storing it updates that row. One that is new
    // or was deleted here has 0, even when there is a base.
    EXPECT_EQ(result.merged->record.oid, local ? 7 : 0);
  }
  // A copy must exist exactly when the row names a conflict.
  ASSERT_EQ(result.conflictCopy.has_value(), !c.conflicts.empty());
  if (result.conflictCopy) {
    EXPECT_EQ(result.loser, c.loser);
    // The rows with conflicts have a task on both sides, so either dereference is valid.
    const pim::FullTask& lost = c.loser == Side::kLocal ? *local : *remote;
    // The copy is the loser's whole version and not only the field it lost: where local's subject
    // wins, the copy holds both "Plan a trip" and PRIORITY 1.
    EXPECT_EQ(result.conflictCopy->record.fields, lost.record.fields);
    EXPECT_EQ(Pieces(*result.conflictCopy), Pieces(lost));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MergeCase, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // gtest takes only letters, digits and underscores in a test name, so "gone on both sides"
  // becomes "goneonbothsides". Two rows must not come out the same once stripped. The cast matters
  // because isalnum is undefined for negative char values.
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// A version neither side had is a change of its own: one sequence more than
// both, modified now; a version one side had keeps that side's stamps.
TEST(Merge, AVersionOfItsOwnCountsAsAChange) {
  auto base = Read({"SUMMARY:a\r\nDESCRIPTION:x\r\n"});
  auto local = Read({"SUMMARY:b\r\nDESCRIPTION:x\r\nSEQUENCE:4\r\nCREATED:20261101T000000Z\r\n"});
  auto remote = Read({"SUMMARY:a\r\nDESCRIPTION:y\r\nSEQUENCE:6\r\nCREATED:20261102T000000Z\r\n"});
  MergeResult both = Merge(&*base, &*local, &*remote, 1798000000);
  // The higher of 4 and 6, plus one.
  EXPECT_EQ(both.merged->interchange.sequence, 7);
  EXPECT_EQ(both.merged->interchange.modified, 1798000000);
  // The two creation times differ by a day, and the local one is kept.
  EXPECT_EQ(both.merged->interchange.created, local->interchange.created);
  // With the base passed as the local side too, only the remote changed. Its version is taken
  // whole, so the sequence stays 6 and does not become 7.
  MergeResult one = Merge(&*base, &*base, &*remote, 1798000000);
  EXPECT_EQ(one.merged->interchange.sequence, 6);
  EXPECT_EQ(one.merged->interchange.modified, remote->interchange.modified);
}

}  // namespace

namespace {

// Nothing to change here: the store's task comes back to the letter, even a
// kept line that no longer says what its field says (the writer leaves
// those out), so that storing it is no change.
TEST(Merge, NothingToChangeHereHandsBackTheStoresTaskItself) {
  auto local = Read({"SUMMARY;LANGUAGE=de:alt\r\nLOCATION:here\r\n"});
  // Now the field says "renamed here" while the kept SUMMARY line still says "alt".
  local->record.fields.subject = u"renamed here";
  auto remote = Read({"SUMMARY:renamed here\r\nLOCATION:here\r\n"});
  // The remote serves as its own base, so the server has changed nothing since the last agreement.
  MergeResult result = Merge(&*remote, &*local, &*remote, 1798000000);
  EXPECT_FALSE(result.localDiffers);
  EXPECT_FALSE(result.remoteDiffers);
  // Compares the kept text itself and not sorted pieces, so a mere change of order would fail too.
  EXPECT_EQ(result.merged->interchange.kept, local->interchange.kept);
}

}  // namespace
