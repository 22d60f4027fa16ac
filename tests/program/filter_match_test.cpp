// The four filter tests on one task, and the row text with its markers.
#include <gtest/gtest.h>

#include <string>

#include "core/dates.h"
#include "core/filters.h"
#include "core/task_list.h"

namespace {

// Filters are globals that the match functions read, so a test sets one before each call. The
// value is cut to TextChars, the same limit the category table applies to its names.
void SetCategoryFilter(const std::u16string& value) { CopyCut(categoryFilter, value.c_str(), TextChars); }

struct CategoryCase {
  const char16_t* filter;
  const char16_t* list;
  bool expected;
};

TEST(CategoryMatches, MatchesWholeNamesInAnyCase) {
  // Names are split at commas, and a match needs the whole name. Blanks after a comma are skipped,
  // but blanks before one belong to the name: in "Work , Home" the filter "Work " matches and
  // "Work" does not. An empty filter passes everything, and U+0001 passes only an empty or null
  // list.
  const CategoryCase cases[] = {
      {u"", u"Work, Home", true},
      {u"", u"", true},
      {u"\u0001", u"", true},
      {u"\u0001", nullptr, true},
      {u"\u0001", u"Work", false},
      {u"home", u"Work, Home", true},
      {u"Hom", u"Work, Home", false},
      {u"Work Home", u"Work, Home", false},
      {u"WORK", u"Work, Home", true},
      {u"Home", u"Work,Home", true},
      {u"Home", u"Work,   Home", true},
      {u"Work ", u"Work , Home", true},
      {u"Work", u"Work , Home", false},
      {u"Work", u"", false},
      {u"work", u"Work", true},
  };
  for (const auto& c : cases) {
    SetCategoryFilter(c.filter);
    // The conditional yields an int, so the message shows the list's first character as a number,
    // or 0 for a null list.
    EXPECT_EQ(CategoryMatches(c.list), c.expected)
        << "filter of " << std::u16string(c.filter).size() << " units, list " << (c.list ? c.list[0] : 0);
  }
}

TEST(CategoryMatches, MatchesANameLateInALongList) {
  // The category table offers every name of a list, so a name past the
  // 74th character has to match as well.
  std::u16string list;
  // Each entry such as "CategoryA, " takes 11 characters, so the twelve fill 132 and "Errands"
  // begins well past the 74th.
  for (int i = 0; i < 12; ++i) list += u"Category" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u", ";
  list += u"Errands";
  ASSERT_GT(list.size(), 100u);
  SetCategoryFilter(u"errands");
  EXPECT_TRUE(CategoryMatches(list.c_str()));
  // A prefix of the last name must fail there too, so the end of a long list is still compared by
  // whole names.
  SetCategoryFilter(u"Errand");
  EXPECT_FALSE(CategoryMatches(list.c_str()));
}

TEST(CategoryMatches, MatchesANameThatTheTableStoresCut) {
  std::u16string name(90, u'n');
  SetCategoryFilter(name);   // cut to 74, as the table holds it
  // The list holds all 90 characters and the filter 74, so a name has to be cut the same way
  // before it is compared.
  EXPECT_TRUE(CategoryMatches((u"Home, " + name).c_str()));
  EXPECT_FALSE(CategoryMatches(u"Home"));
}

// Noon of 22 December 2026 is 46378.5; its midnight 46378.
const DATE Today = 46378.0;

struct DateCase {
  int filter;
  DATE start;
  bool expected;
};

TEST(DateMatches, TodayIsCurrentAndTomorrowIsFuture) {
  // The boundary is the next midnight, not the present moment: Today + 0.99 is still current and
  // Today + 1 is future. A missing start date is current, never future.
  const DateCase cases[] = {
      {DateCurrent, NoDate, true},     {DateCurrent, Today - 3, true},  {DateCurrent, Today, true},
      {DateCurrent, Today + 0.99, true}, {DateCurrent, Today + 1, false}, {DateFuture, NoDate, false},
      {DateFuture, Today - 3, false},  {DateFuture, Today + 0.5, false}, {DateFuture, Today + 1, true},
      {DateAll, NoDate, true},         {DateAll, Today - 3, true},      {DateAll, Today + 9, true},
  };
  for (const auto& c : cases) {
    dateFilter = c.filter;
    EXPECT_EQ(DateMatches(c.start, Today), c.expected) << "filter " << c.filter << " start " << c.start - Today;
  }
  // The filter is shared by the tests in this process, so it goes back to its starting value.
  dateFilter = DateCurrent;
}

TEST(TextMatches, AnEmptyFilterPassesEverySubjectAndOtherwiseEmptySubjectsFail) {
  textFilter[0] = 0;
  EXPECT_TRUE(TextMatches(u""));
  // With no filter the subject is not examined, so null passes as well.
  EXPECT_TRUE(TextMatches(nullptr));
  CopyCut(textFilter, u"plumb", TextChars);
  // The match is a substring in any case: "plumb" is found inside "PLUMBER".
  EXPECT_TRUE(TextMatches(u"Call the PLUMBER"));
  EXPECT_FALSE(TextMatches(u""));
  EXPECT_FALSE(TextMatches(u"Call the electrician"));
  textFilter[0] = 0;
}

TEST(StatusMatches, EachFilterValueAgainstBothStates) {
  const struct {
    int filter;
    bool complete;
    bool expected;
  } cases[] = {
      {StatusActive, false, true},   {StatusActive, true, false}, {StatusCompleted, false, false},
      {StatusCompleted, true, true}, {StatusAll, false, true},    {StatusAll, true, true},
  };
  for (const auto& c : cases) {
    statusFilter = c.filter;
    EXPECT_EQ(StatusMatches(c.complete), c.expected) << c.filter << " " << c.complete;
  }
  statusFilter = StatusActive;
}

std::u16string RowText(LONG importance, DATE due, DATE start, bool recurring, bool complete, const char16_t* subject) {
  // One unit more than RowChars leaves room for the terminator.
  char16_t text[RowChars + 1];
  BuildRowText(text, importance, due, start, recurring, complete, subject, Today);
  return text;
}

TEST(BuildRowText, PrefixesAndEachMarkerAloneAndTogether) {
  // The importance prefix comes first: "+ " for 2, three blanks for 1 and "-- " for 0. Markers
  // follow in the fixed order [d], [f], [r], [c], each with one blank after it, whatever
  // combination applies.
  const struct {
    LONG importance;
    DATE due;
    DATE start;
    bool recurring;
    bool complete;
    const char16_t* expected;
  } cases[] = {
      {2, NoDate, NoDate, false, false, u"+ Pay"},
      {1, NoDate, NoDate, false, false, u"   Pay"},
      {0, NoDate, NoDate, false, false, u"-- Pay"},
      {1, Today - 1, NoDate, false, false, u"   [d] Pay"},
      {1, Today, NoDate, false, false, u"   Pay"},   // due today is not overdue yet
      {1, NoDate, Today + 1, false, false, u"   [f] Pay"},
      {1, NoDate, Today, false, false, u"   Pay"},   // starting today is current
      {1, NoDate, NoDate, true, false, u"   [r] Pay"},
      {1, NoDate, NoDate, false, true, u"   [c] Pay"},
      {2, Today - 5, Today + 2, true, true, u"+ [d] [f] [r] [c] Pay"},
  };
  for (const auto& c : cases) EXPECT_EQ(RowText(c.importance, c.due, c.start, c.recurring, c.complete, u"Pay"), c.expected);
}

TEST(BuildRowText, KeepsTheFirst65CharactersOfTheSubjectWithinThe84Bound) {
  std::u16string subject(70, u's');
  // A start date in the past adds no [f], so three markers precede the subject, which is cut from
  // 70 characters to 65.
  EXPECT_EQ(RowText(1, Today - 1, Today - 1, true, true, subject.c_str()), u"   [d] [r] [c] " + std::u16string(65, u's'));
  std::u16string longest = RowText(1, Today - 1, Today + 1, true, true, std::u16string(200, u's').c_str());
  // The longest row is a prefix of 3, four markers of 4 and 65 characters of subject: 3 + 16 + 65
  // = 84.
  EXPECT_EQ(longest.size(), 84u);
  EXPECT_EQ(RowText(0, NoDate, NoDate, false, false, u""), u"-- ");
  // A null subject gives the same row as an empty one, the prefix alone with its trailing blank.
  EXPECT_EQ(RowText(0, NoDate, NoDate, false, false, nullptr), u"-- ");
}

}  // namespace
