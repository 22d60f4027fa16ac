// The task store through its COM objects, as the program uses it.
#include <sqlite3.h>
#include <algorithm>
#include <set>
#include "pim/collation.h"
#include "pim/store.h"
#include "store_fixture.h"
#include "windbase.h"

using PoomTest = StoreTest;

// Follows one task from Add through Save to a lookup by oid. Values are checked on a second object
// fetched by that oid, so the checks do not merely read back what the adding object holds.
TEST_F(PoomTest, AddedTaskIsStoredBySaveAndFoundByItsOid) {
  auto app = LogOn();
  auto items = Items(app.Get());
  IDispatch* item = nullptr;
  ASSERT_EQ(items->Add(&item), S_OK);
  auto task = AsTask(item);
  // Starts at a value that is no valid oid, so reading 0 shows that the getter wrote it.
  LONG oid = -5;
  EXPECT_EQ(task->get_Oid(&oid), S_OK);
  EXPECT_EQ(oid, 0);   // not stored yet
  DATE start = 0;
  EXPECT_EQ(task->get_StartDate(&start), S_OK);
  EXPECT_EQ(start, NO_DATE);
  ASSERT_EQ(task->put_Subject(u"Buy milk"), S_OK);
  ASSERT_EQ(task->put_Categories(u"Home, Errands"), S_OK);
  ASSERT_EQ(task->put_Importance(olImportanceHigh), S_OK);
  // The fraction .75 is 18:00; below, the due date reads back as 45352.0, because task dates are
  // whole days.
  ASSERT_EQ(task->put_DueDate(45352.75), S_OK);   // the time of day is dropped
  // Add alone puts nothing in the store. A collection made now is still empty, and the task
  // appears only in collections made after Save.
  EXPECT_EQ(Subjects(Items(app.Get()).Get()).size(), 0u);
  ASSERT_EQ(task->Save(), S_OK);
  ASSERT_EQ(task->get_Oid(&oid), S_OK);
  EXPECT_GT(oid, 0);

  auto found = TaskOf(app.Get(), oid);
  EXPECT_EQ(Subject(found.Get()), u"Buy milk");
  BSTR categories = nullptr;
  ASSERT_EQ(found->get_Categories(&categories), S_OK);
  EXPECT_EQ(std::u16string(categories), u"Home, Errands");
  SysFreeString(categories);
  LONG importance = 0;
  EXPECT_EQ(found->get_Importance(&importance), S_OK);
  EXPECT_EQ(importance, olImportanceHigh);
  DATE due = 0;
  EXPECT_EQ(found->get_DueDate(&due), S_OK);
  EXPECT_EQ(due, 45352.0);
  // A date that was never set must come back as NO_DATE after the round trip, not as day 0, which
  // is a real date.
  EXPECT_EQ(found->get_StartDate(&start), S_OK);
  EXPECT_EQ(start, NO_DATE);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(found->get_Complete(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(found->get_IsRecurring(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);

  // A fresh collection counts it, from 1.
  auto after = Items(app.Get());
  int count = 0;
  EXPECT_EQ(after->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  // The pointer starts as a non-null dummy so the check proves that a failing Item clears it. A
  // caller that releases whatever it was given would otherwise act on a stray pointer.
  IDispatch* none = reinterpret_cast<IDispatch*>(1);
  // Indexes run from 1 to the count. With one task only 1 is valid, so 0 and 2 test the nearest
  // wrong index on either side.
  EXPECT_EQ(after->Item(0, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(after->Item(2, &none), E_INVALIDARG);
  EXPECT_EQ(Subjects(after.Get()), std::vector<std::u16string>{u"Buy milk"});
}

// A lookup must fail and clear its out pointer both for numbers that were never an oid and for
// oids that belong to something else. Tasks and databases share one number space, so an oid that
// exists is not enough: it has to name a task.
TEST_F(PoomTest, GetItemFromOidGivesNothingForOidsThatNameNoTask) {
  auto app = LogOn();
  LONG task = AddTask(app.Get(), u"real");
  // Deleted first, so that the list below holds an oid that did name a task once.
  ASSERT_EQ(TaskOf(app.Get(), task)->Delete(), S_OK);
  CEOIDINFO info{};
  ASSERT_TRUE(CeOidGetInfo(1, &info));   // a database, not a task
  ASSERT_EQ(info.wObjType, OBJTYPE_DATABASE);
  // In order: zero, a negative number, a database's oid, the deleted task, an oid not handed out
  // yet, and the largest LONG.
  for (LONG oid : {0, -1, 1, task, task + 1000, 0x7FFFFFFF}) {
    IDispatch* item = reinterpret_cast<IDispatch*>(1);
    EXPECT_TRUE(FAILED(app->GetItemFromOid(oid, &item))) << oid;
    EXPECT_EQ(item, nullptr) << oid;
  }
}

// The session has three states: before Logon, logged on and after Logoff. Folder and item lookups
// work only in the middle one, while a folder obtained there outlives it.
TEST_F(PoomTest, CallsBeforeLogonFailAndLogoffStopsTheSession) {
  com::ComPtr<IPOutlookApp> app;
  ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, app.OutVoid()), S_OK);
  com::ComPtr<IFolder> folder;
  EXPECT_TRUE(FAILED(app->GetDefaultFolder(olFolderTasks, folder.Out())));
  EXPECT_FALSE(folder);
  ASSERT_EQ(app->Logon(nullptr), S_OK);
  // Once logged on, a folder other than the tasks is refused as a bad argument, which tells this
  // case apart from a missing logon.
  EXPECT_EQ(app->GetDefaultFolder(olFolderContacts, folder.Out()), E_INVALIDARG);
  EXPECT_EQ(app->GetDefaultFolder(olFolderTasks, folder.Out()), S_OK);
  EXPECT_EQ(app->Logoff(), S_OK);
  IDispatch* item = nullptr;
  EXPECT_TRUE(FAILED(app->GetItemFromOid(1, &item)));
  // Objects obtained before stay usable.
  com::ComPtr<IPOutlookItemCollection> items;
  // The folder was obtained before Logoff and must still produce its items, so it cannot depend on
  // the application object staying logged on.
  EXPECT_EQ(folder->get_Items(items.Out()), S_OK);
}

// Pins the collation in three levels: letters first, then accents, then the oid. Case alone never
// decides, so two subjects that differ only by case fall through to the oid.
TEST_F(PoomTest, SortBySubjectIgnoresCaseKeepsAccentsBesideTheirLettersAndBreaksTiesByOid) {
  auto app = LogOn();
  const char16_t* subjects[] = {u"zebra", u"\u00c9clair", u"apple", u"Eclair", u"banana", u"Apple", u"eclairs",
                                u"", u"\u00e9clair"};
  std::vector<LONG> oids;
  // Adding in array order makes the oids rise with the index, and the ties below rest on that:
  // "apple" is added before "Apple", and "Éclair" before "éclair". "Eclair" is added after
  // "Éclair" yet sorts before it, which shows that the accent is weighed before the oid.
  for (const char16_t* s : subjects) oids.push_back(AddTask(app.Get(), s));
  auto items = Items(app.Get());
  ASSERT_EQ(items->Sort(u"[Subject]", VARIANT_FALSE), S_OK);
  // Same letters up to case: by oid. "Eclair" and "éclair" differ by the
  // accent, which ranks after the plain letter.
  EXPECT_EQ(Subjects(items.Get()),
            (std::vector<std::u16string>{u"", u"apple", u"Apple", u"banana", u"Eclair", u"\u00c9clair", u"\u00e9clair",
                                         u"eclairs", u"zebra"}));
  // The second argument asks for descending order, so the last subject of the ascending list comes
  // first.
  ASSERT_EQ(items->Sort(u"[Subject]", VARIANT_TRUE), S_OK);
  EXPECT_EQ(Subjects(items.Get()).front(), u"zebra");
  // An unknown field and a null field name are both refused as bad arguments rather than ignored.
  EXPECT_EQ(items->Sort(u"[Nope]", VARIANT_FALSE), E_INVALIDARG);
  EXPECT_EQ(items->Sort(nullptr, VARIANT_FALSE), E_INVALIDARG);
}

// A restricted collection takes its order from the collection it is made from, and conditions
// combine with AND, OR and parentheses. Field names, keywords and text comparisons all ignore
// case.
TEST_F(PoomTest, RestrictKeepsTheSortedOrderAndCombinesConditions) {
  auto app = LogOn();
  AddTask(app.Get(), u"delta", olImportanceHigh);
  AddTask(app.Get(), u"alpha", olImportanceLow);
  AddTask(app.Get(), u"charlie", olImportanceHigh);
  AddTask(app.Get(), u"bravo", olImportanceNormal);
  AddTask(app.Get(), u"echo", olImportanceHigh);
  AddTask(app.Get(), u"Alpha", olImportanceNormal);
  auto items = Items(app.Get());
  // The tasks were added out of alphabetical order on purpose. By oid, importance 2 would give
  // delta, charlie, echo, so the expected charlie, delta, echo can come only from this sort.
  ASSERT_EQ(items->Sort(u"[Subject]", VARIANT_FALSE), S_OK);
  struct Case {
    const char16_t* query;
    std::vector<std::u16string> subjects;
  } cases[] = {
      {u"[Importance] = 2", {u"charlie", u"delta", u"echo"}},
      {u"[Importance] = 1", {u"Alpha", u"bravo"}},
      {u"[Importance] = 0", {u"alpha"}},
      {u"[Importance] <> 2", {u"alpha", u"Alpha", u"bravo"}},
      {u"[Importance] >= 1 AND [Importance] < 2", {u"Alpha", u"bravo"}},
      {u"[importance] = 0 or [Subject] = \"ECHO\"", {u"alpha", u"echo"}},
      {u"([Importance] = 2 OR [Importance] = 0) AND [Subject] > 'b'", {u"charlie", u"delta", u"echo"}},
      {u"[Importance] = 2 AND ([Subject] <= 'charlie' OR [Subject] = 'echo')", {u"charlie", u"echo"}},
      {u"[Subject] = 'alpha'", {u"alpha", u"Alpha"}},
      {u"[Complete] = FALSE AND [DueDate] = 949998", {u"alpha", u"Alpha", u"bravo", u"charlie", u"delta", u"echo"}},
      {u"[Subject] = 'it''s'", {}},
  };
  // Each query runs against the same sorted source. For example, "[Importance] >= 1 AND
  // [Importance] < 2" leaves only importance 1, which is "Alpha" and "bravo". In 'it''s' the
  // doubled quote stands for one quote inside the value, so the query parses and simply matches
  // nothing.
  for (const Case& c : cases) {
    com::ComPtr<IPOutlookItemCollection> restricted;
    ASSERT_EQ(items->Restrict(c.query, restricted.Out()), S_OK) << std::string(c.query, c.query + 20);
    EXPECT_EQ(Subjects(restricted.Get()), c.subjects);
  }
  // The source collection is left as it was.
  EXPECT_EQ(Subjects(items.Get()).size(), 6u);
}

// A loaded task keeps its texts one byte a unit when none is above 255:
// what is read back, compared and sorted must not tell the two kinds apart.
TEST_F(PoomTest, TextsOfEveryUnitReadBackRestrictAndSortAsStored) {
  struct Texts {
    std::u16string subject, categories, note;
  } tasks[] = {
      {u"plain", u"Home", u"a note"},
      {u"caf\u00e9 \u00ff\u00a0x", u"Caf\u00e9, \u00ff", u"na\u00efve \u00fe"},
      {u"\u0100 wide", u"Home", u"\u0100"},                 // one wide unit makes the row wide
      {u"narrow subject", u"Caf\u00e9", u"\U0001F600 note"},   // a surrogate pair in the note alone
      {u"", u"", u""},
      {std::u16string(300, u'\u00e9'), std::u16string(1, u'\u00ff'), std::u16string(2000, u'n')},
  };
  auto app = LogOn();
  std::vector<LONG> oids;
  // Saved in array order, because the loop further down expects item i + 1 of the unsorted
  // collection to be tasks[i].
  for (const Texts& t : tasks) {
    auto items = Items(app.Get());
    IDispatch* item = nullptr;
    ASSERT_EQ(items->Add(&item), S_OK);
    auto task = AsTask(item);
    ASSERT_EQ(task->put_Subject(t.subject.c_str()), S_OK);
    ASSERT_EQ(task->put_Categories(t.categories.c_str()), S_OK);
    ASSERT_EQ(task->put_Note(t.note.c_str()), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
    LONG oid = 0;
    ASSERT_EQ(task->get_Oid(&oid), S_OK);
    oids.push_back(oid);
  }
  // Reads any of the three text getters through a pointer to member. The length comes from the
  // BSTR's own prefix instead of from searching for the terminator, so a text that is cut short or
  // too long shows up.
  auto text = [](ITask* task, HRESULT (STDMETHODCALLTYPE ITask::*get)(BSTR*)) {
    BSTR value = nullptr;
    EXPECT_EQ((task->*get)(&value), S_OK);
    std::u16string read(value ? value : u"", SysStringLen(value));
    // A BSTR must also end in a null unit just past its counted length, since callers may read it
    // as a plain C string.
    EXPECT_EQ(value[read.size()], u'\0');
    SysFreeString(value);
    return read;
  };
  auto items = Items(app.Get());
  for (size_t i = 0; i < std::size(tasks); ++i) {
    IDispatch* item = nullptr;
    ASSERT_EQ(items->Item(static_cast<int>(i) + 1, &item), S_OK);
    auto task = AsTask(item);
    EXPECT_EQ(text(task.Get(), &ITask::get_Subject), tasks[i].subject) << i;
    EXPECT_EQ(text(task.Get(), &ITask::get_Categories), tasks[i].categories) << i;
    EXPECT_EQ(text(task.Get(), &ITask::get_Note), tasks[i].note) << i;
    // An edit starts from the same texts.
    ASSERT_EQ(task->put_Importance(olImportanceHigh), S_OK);
    // Changing a number must leave the texts alone, whichever way the row holds them. The put is
    // never saved, so the queries below still see the stored rows.
    EXPECT_EQ(text(task.Get(), &ITask::get_Note), tasks[i].note) << i;
  }
  auto restricted = [&](const char16_t* query) {
    com::ComPtr<IPOutlookItemCollection> found;
    EXPECT_EQ(items->Restrict(query, found.Out()), S_OK);
    return Subjects(found.Get());
  };
  EXPECT_EQ(restricted(u"[Categories] = 'CAFE\u0301'"), std::vector<std::u16string>{tasks[3].subject});
  EXPECT_EQ(restricted(u"[Categories] = '\u00ff'"), std::vector<std::u16string>{tasks[5].subject});
  EXPECT_EQ(restricted(u"[Note] = '\u0100'"), std::vector<std::u16string>{tasks[2].subject});
  // Upper-case Ï and Þ must match the stored ï and þ, so case is ignored for accented and other
  // non-ASCII letters too, also in a row stored one byte a unit.
  EXPECT_EQ(restricted(u"[Note] = 'NA\u00cfVE \u00de'"), std::vector<std::u16string>{tasks[1].subject});
  // By categories in the collation's order: "", "Café", "Café, ÿ", "Home" twice (by oid), "ÿ".
  ASSERT_EQ(items->Sort(u"[Categories]", VARIANT_FALSE), S_OK);
  // "Home" occurs once in a narrow row and once in a wide one. The two still tie and fall back to
  // the oid, so the storage kind has no influence on the order.
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::u16string>{tasks[4].subject, tasks[3].subject, tasks[1].subject,
                                                                tasks[0].subject, tasks[2].subject, tasks[5].subject}));
}

// The program writes whole days of the years 100 to 9999 and small numbers,
// and a loaded row keeps them narrow; numbers another program wrote into the
// file that do not fit are still read back exactly.
TEST_F(PoomTest, NumbersBeyondWhatTheProgramWritesReadBackExactly) {
  LONG plain = 0, odd = 0;
  {
    // Opened in a scope of its own, so that this store is closed before the file is edited
    // directly.
    HRESULT error = S_OK;
    auto store = pim::Store::Open(path_, &error, nullptr);
    ASSERT_TRUE(store);
    pim::TaskFields fields;
    fields.subject = u"plain";
    fields.start = 45000;
    fields.due = NO_DATE;
    fields.importance = olImportanceHigh;
    ASSERT_EQ(store->CreateTask(fields, &plain), S_OK);
    fields.subject = u"odd";
    ASSERT_EQ(store->CreateTask(fields, &odd), S_OK);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  // The values lie just past, or well past, the usual integer limits: 3000000000 exceeds the
  // signed 32-bit maximum of 2147483647, -2147483649 is one below the 32-bit minimum, -129 is one
  // below the signed 8-bit minimum, and 1000 does not fit in a byte.
  std::string sql = "UPDATE tasks SET start_day = 3000000000, due_day = -2147483649, importance = 1000,"
                    " recurrence = -129, complete = 1, completed_day = -45 WHERE oid = " + std::to_string(odd);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  // Logs on only after the direct edit, so the rows this session loads already hold the unusual
  // numbers.
  auto app = LogOn();
  struct Expected {
    LONG oid;
    DATE start, due, completed;
    LONG importance, recurrence;
    VARIANT_BOOL complete;
  } expected[] = {{plain, 45000, NO_DATE, NO_DATE, olImportanceHigh, olRecursNone, VARIANT_FALSE},
                  {odd, 3000000000.0, -2147483649.0, -45, 1000, -129, VARIANT_TRUE}};
  for (const Expected& e : expected) {
    auto task = TaskOf(app.Get(), e.oid);
    DATE date = 0;
    ASSERT_EQ(task->get_StartDate(&date), S_OK);
    EXPECT_EQ(date, e.start);
    ASSERT_EQ(task->get_DueDate(&date), S_OK);
    EXPECT_EQ(date, e.due);
    ASSERT_EQ(task->get_DateCompleted(&date), S_OK);
    EXPECT_EQ(date, e.completed);
    LONG number = 0;
    ASSERT_EQ(task->get_Importance(&number), S_OK);
    EXPECT_EQ(number, e.importance);
    ASSERT_EQ(task->get_RecurrenceType(&number), S_OK);
    EXPECT_EQ(number, e.recurrence);
    VARIANT_BOOL complete = VARIANT_FALSE;
    ASSERT_EQ(task->get_Complete(&complete), S_OK);
    EXPECT_EQ(complete, e.complete);
    EXPECT_EQ(Subject(task.Get()), e.oid == plain ? u"plain" : u"odd");
  }
  // Restrict and Sort read the same numbers.
  auto items = Items(app.Get());
  com::ComPtr<IPOutlookItemCollection> found;
  // Both conditions need the exact values. An importance cut to one byte would not equal 1000, and
  // a start day wrapped to 32 bits would be negative and fail the comparison.
  ASSERT_EQ(items->Restrict(u"[Importance] = 1000 AND [StartDate] > 2999999999", found.Out()), S_OK);
  EXPECT_EQ(Subjects(found.Get()), std::vector<std::u16string>{u"odd"});
  // The odd task's due day is far below zero and must sort before NO_DATE. Wrapped to 32 bits,
  // -2147483649 would become 2147483647 and land at the other end.
  ASSERT_EQ(items->Sort(u"[DueDate]", VARIANT_FALSE), S_OK);
  EXPECT_EQ(Subjects(items.Get()), (std::vector<std::u16string>{u"odd", u"plain"}));
}

// Restrict has to understand the whole query or refuse it, and it returns no collection when it
// refuses. Quoted text stays data, whatever it contains.
TEST_F(PoomTest, RestrictRefusesBadQueriesAndNeverRunsTheirText) {
  auto app = LogOn();
  AddTask(app.Get(), u"keep me");
  auto items = Items(app.Get());
  // The entries cover incomplete conditions, unknown operators and fields, unbalanced brackets and
  // quotes, a value of the wrong type for its field, and a valid start followed by more text. The
  // last group matters because a parser that stops after the first full condition would accept it.
  const char16_t* bad[] = {
      u"",
      u"[Importance]",
      u"[Importance] = ",
      u"[Importance] == 2",
      u"[Importance] = 2 AND",
      u"([Importance] = 2",
      u"[Importance] = 2)",
      u"[Colour] = 2",
      u"[Importance = 2",
      u"[Subject] = 'unterminated",
      u"[Subject] = 2",
      u"[Importance] = 'two'",
      u"[Importance] = 1.2.3",
      u"[Importance] = 2 junk",
      u"[Importance] = 2; DROP TABLE tasks; --",
      u"[Subject] = '' OR 1=1 --",
      u"[Importance] = 2) OR (1 = 1",
      u"[Subject] = 'x'); DELETE FROM tasks; SELECT ('",
  };
  for (const char16_t* query : bad) {
    com::ComPtr<IPOutlookItemCollection> restricted;
    EXPECT_EQ(items->Restrict(query, restricted.Out()), E_INVALIDARG) << std::string(query, query + 10);
    EXPECT_FALSE(restricted);
  }
  // A quoted value is only ever a value: it matches no subject and harms nothing.
  com::ComPtr<IPOutlookItemCollection> restricted;
  // Inside the quotes '' is one quote character, so the value runs to the final quote and the
  // query is a single comparison with the text x'; DELETE FROM tasks; --.
  ASSERT_EQ(items->Restrict(u"[Subject] = 'x''; DELETE FROM tasks; --'", restricted.Out()), S_OK);
  EXPECT_TRUE(Subjects(restricted.Get()).empty());
  // Read through a new collection, so that it is the store that is shown to have kept its task.
  EXPECT_EQ(Subjects(Items(app.Get()).Get()), std::vector<std::u16string>{u"keep me"});
  // Brackets opened 500 deep and never closed must end in the ordinary error, not in a crash from
  // nesting.
  std::u16string deep(500, u'(');
  EXPECT_EQ(items->Restrict(deep.c_str(), restricted.Out()), E_INVALIDARG);
  // Long chains parse up to a bound on the text, beyond which they are refused.
  std::u16string chain = u"[Oid] > 0";
  while (chain.size() < 4000) chain += u" AND [Oid] > 0";
  // The chain starts with 9 units and grows by 14, so the loop stops at 9 + 286 * 14 = 4013 units,
  // which is still accepted. The next loop stops at 9 + 357 * 14 = 5007, which is refused. The
  // bound must stay between those two lengths for this test to hold.
  ASSERT_EQ(items->Restrict(chain.c_str(), restricted.Out()), S_OK);
  EXPECT_EQ(Subjects(restricted.Get()).size(), 1u);
  while (chain.size() < 5000) chain += u" AND [Oid] > 0";
  EXPECT_EQ(items->Restrict(chain.c_str(), restricted.Out()), E_INVALIDARG);
}

// Oids are collected in one set across two sessions, and any repeat makes the insertion fail.
// Callers may keep an oid for later, so it must not come to mean another task.
TEST_F(PoomTest, OidsArePositiveUniqueAcrossTheObjectStoreAndNeverReused) {
  std::set<LONG> seen;
  {
    auto app = LogOn();
    // Puts the databases' oids in the set first, so a task that was given one of them would count
    // as a repeat.
    for (int db = 1; db <= 3; ++db) seen.insert(db);   // the three databases come first
    for (int i = 0; i < 20; ++i) {
      LONG oid = AddTask(app.Get(), u"t");
      EXPECT_GT(oid, 0);
      EXPECT_NE(oid, -1);
      EXPECT_TRUE(seen.insert(oid).second) << oid;
    }
    // Delete the newest ones: their oids are still never handed out again.
    for (LONG oid : {*seen.rbegin(), *std::next(seen.rbegin())}) ASSERT_EQ(TaskOf(app.Get(), oid)->Delete(), S_OK);
  }
  // The first session has ended with its scope. The two highest oids were deleted in it, so
  // numbering that carried on from the highest remaining task would hand them out again here.
  auto app = LogOn();   // and not after the store is opened again
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(seen.insert(AddTask(app.Get(), u"later")).second);
}

// Save must write only the fields its holder has put. Both objects are loaded before either saves,
// so if the second wrote its whole copy it would bring "old subject" back.
TEST_F(PoomTest, ChangesOfDifferentFieldsByTwoHoldersAreBothKept) {
  auto app = LogOn();
  LONG oid = AddTask(app.Get(), u"old subject");
  auto first = TaskOf(app.Get(), oid);
  auto second = TaskOf(app.Get(), oid);
  ASSERT_EQ(first->put_Subject(u"new subject"), S_OK);
  ASSERT_EQ(second->put_Importance(olImportanceHigh), S_OK);
  ASSERT_EQ(first->Save(), S_OK);
  ASSERT_EQ(second->Save(), S_OK);
  auto now = TaskOf(app.Get(), oid);
  EXPECT_EQ(Subject(now.Get()), u"new subject");
  LONG importance = 0;
  now->get_Importance(&importance);
  EXPECT_EQ(importance, olImportanceHigh);
  // The saving holder reports what is stored now.
  EXPECT_EQ(Subject(second.Get()), u"new subject");
}

// Each put refuses a value outside its range at once, before any Save. NO_DATE is accepted as a
// date, and a null text counts as an empty one.
TEST_F(PoomTest, PutsCheckTheirValues) {
  auto app = LogOn();
  auto task = TaskOf(app.Get(), AddTask(app.Get(), u"x"));
  EXPECT_EQ(task->put_Importance(3), E_INVALIDARG);
  EXPECT_EQ(task->put_Importance(-1), E_INVALIDARG);
  EXPECT_EQ(task->put_RecurrenceType(7), E_INVALIDARG);
  EXPECT_EQ(task->put_StartDate(std::nan("")), E_INVALIDARG);
  // Day 3000000 lies past the end of the year 9999, which is day 2958465.
  EXPECT_EQ(task->put_StartDate(3e6), E_INVALIDARG);
  ASSERT_EQ(task->put_StartDate(NO_DATE), S_OK);
  ASSERT_EQ(task->put_Subject(nullptr), S_OK);
  ASSERT_EQ(task->Save(), S_OK);
  EXPECT_EQ(Subject(task.Get()), u"");
  BSTR* nowhere = nullptr;
  // A getter called with a null out pointer must return E_POINTER instead of writing through it.
  EXPECT_EQ(task->get_Subject(nowhere), E_POINTER);
}

// Once a task is deleted, no object that still refers to it can save it back, whether that object
// did the deleting or was loaded earlier by someone else.
TEST_F(PoomTest, DeletedTaskIsGoneAndCannotBeSavedBack) {
  auto app = LogOn();
  LONG keep = AddTask(app.Get(), u"keep");
  LONG oid = AddTask(app.Get(), u"drop");
  auto task = TaskOf(app.Get(), oid);
  ASSERT_EQ(task->Delete(), S_OK);
  // Both calls go through the object that made the deletion, so it has to remember that its task
  // is gone or find that out from the store.
  EXPECT_TRUE(FAILED(task->Save()));
  EXPECT_TRUE(FAILED(task->Delete()));
  EXPECT_EQ(Subjects(Items(app.Get()).Get()), std::vector<std::u16string>{u"keep"});
  // A second holder of the deleted task cannot resurrect it either.
  auto stale = TaskOf(app.Get(), keep);
  ASSERT_EQ(TaskOf(app.Get(), keep)->Delete(), S_OK);
  // The put still succeeds, since it changes only what the object holds. The missing task is
  // noticed at Save, which must report it and not insert the row again.
  ASSERT_EQ(stale->put_Subject(u"back"), S_OK);
  EXPECT_EQ(stale->Save(), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  EXPECT_TRUE(Subjects(Items(app.Get()).Get()).empty());
}

// Saving a completed recurring task splits it in two. The original keeps its oid and moves its
// dates on to the next occurrence, and a new task records the finished one with the old dates.
TEST_F(PoomTest, CompletingARecurringTaskKeepsTheOccurrenceAndMovesToTheNext) {
  // A date that is not set stays unset, and the other one moves alone. When both are set the start
  // keeps its distance from the due date: in the monthly case the due day moves from 45322 to
  // 45351, and the start stays two days ahead, from 45320 to 45349. A day that the target month
  // lacks becomes that month's last day.
  struct Case {
    LONG recurrence;
    DATE start, due, nextStart, nextDue;
  } cases[] = {
      {olRecursDaily, 45350, 45352, 45351, 45353},
      {olRecursWeekly, NO_DATE, 45352, NO_DATE, 45359},
      {olRecursMonthly, 45320, 45322, 45349, 45351},   // 29 Jan -> 28 Feb 2024 due 31 Jan -> 29 Feb
      {olRecursYearly, 45351, NO_DATE, 45716, NO_DATE},   // 29 Feb 2024 -> 28 Feb 2025
  };
  auto app = LogOn();
  for (const Case& c : cases) {
    LONG oid = AddTask(app.Get(), u"water plants");
    {
      auto task = TaskOf(app.Get(), oid);
      ASSERT_EQ(task->put_RecurrenceType(c.recurrence), S_OK);
      ASSERT_EQ(task->put_StartDate(c.start), S_OK);
      ASSERT_EQ(task->put_DueDate(c.due), S_OK);
      ASSERT_EQ(task->put_Categories(u"Home"), S_OK);
      ASSERT_EQ(task->Save(), S_OK);
    }
    auto task = TaskOf(app.Get(), oid);
    // The dates move at Save, not at this put. The occurrence is completed through an object
    // loaded after the recurrence was stored.
    ASSERT_EQ(task->put_Complete(VARIANT_TRUE), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
    // The same ITask now reports the next occurrence, incomplete.
    VARIANT_BOOL complete = VARIANT_TRUE, recurring = VARIANT_FALSE;
    DATE start = 0, due = 0;
    task->get_Complete(&complete);
    task->get_IsRecurring(&recurring);
    task->get_StartDate(&start);
    task->get_DueDate(&due);
    EXPECT_EQ(complete, VARIANT_FALSE);
    EXPECT_EQ(recurring, VARIANT_TRUE);
    EXPECT_EQ(start, c.nextStart) << c.recurrence;
    EXPECT_EQ(due, c.nextDue) << c.recurrence;

    // The done occurrence is a new, completed, non-recurring task.
    auto items = Items(app.Get());
    com::ComPtr<IPOutlookItemCollection> done;
    // Only the copy can match, because the original has gone back to incomplete.
    ASSERT_EQ(items->Restrict(u"[Complete] = TRUE", done.Out()), S_OK);
    int count = 0;
    done->get_Count(&count);
    ASSERT_EQ(count, 1);
    IDispatch* item = nullptr;
    ASSERT_EQ(done->Item(1, &item), S_OK);
    auto copy = AsTask(item);
    LONG copyOid = 0;
    copy->get_Oid(&copyOid);
    // The oid held by callers must go on naming the recurring task, so it is the finished
    // occurrence that gets the new one.
    EXPECT_NE(copyOid, oid);
    EXPECT_EQ(Subject(copy.Get()), u"water plants");
    copy->get_IsRecurring(&recurring);
    EXPECT_EQ(recurring, VARIANT_FALSE);
    copy->get_StartDate(&start);
    copy->get_DueDate(&due);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(due, c.due);
    // Starts as NO_DATE so that the check fails if the getter leaves the variable untouched.
    DATE completed = NO_DATE;
    copy->get_DateCompleted(&completed);
    EXPECT_NE(completed, NO_DATE);
    BSTR categories = nullptr;
    copy->get_Categories(&categories);
    EXPECT_EQ(std::u16string(categories), u"Home");
    SysFreeString(categories);
    // Both tasks are removed so that the next case again finds exactly one completed task.
    ASSERT_EQ(copy->Delete(), S_OK);
    ASSERT_EQ(task->Delete(), S_OK);
  }
}

// The completion day follows the flag: it is set when a completed task is saved, and cleared when
// the task is saved as incomplete.
TEST_F(PoomTest, CompletingAPlainTaskRecordsTheDayAndUncompletingClearsIt) {
  auto app = LogOn();
  auto task = TaskOf(app.Get(), AddTask(app.Get(), u"once"));
  ASSERT_EQ(task->put_Complete(VARIANT_TRUE), S_OK);
  ASSERT_EQ(task->Save(), S_OK);
  DATE completed = NO_DATE;
  task->get_DateCompleted(&completed);
  EXPECT_NE(completed, NO_DATE);
  // Equal to its own truncation, so the completion date has no time of day, like the other task
  // dates.
  EXPECT_EQ(completed, std::trunc(completed));
  EXPECT_EQ(Subjects(Items(app.Get()).Get()).size(), 1u);   // no copy for a task that does not recur
  ASSERT_EQ(task->put_Complete(VARIANT_FALSE), S_OK);
  ASSERT_EQ(task->Save(), S_OK);
  task->get_DateCompleted(&completed);
  EXPECT_EQ(completed, NO_DATE);
}

// Databases and records are described by the same call and told apart by wObjType. A task's record
// names the Tasks Database as its parent.
TEST_F(PoomTest, CeOidGetInfoNamesTheDatabasesAndTheRecordsParents) {
  auto app = LogOn();
  LONG oid = AddTask(app.Get(), u"t");
  std::vector<std::u16string> names;
  LONG tasks = 0;
  for (CEOID db = 1; db <= 3; ++db) {
    CEOIDINFO info{};
    ASSERT_TRUE(CeOidGetInfo(db, &info));
    EXPECT_EQ(info.wObjType, OBJTYPE_DATABASE);
    names.emplace_back(info.infDatabase.szDbaseName);
    // Finds the parent's oid by name, so the check below compares the record with what the store
    // itself reports.
    if (names.back() == u"Tasks Database") tasks = static_cast<LONG>(db);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Tasks Database", u"Contacts Database", u"Appointments Database"}));
  CEOIDINFO info{};
  ASSERT_TRUE(CeOidGetInfo(static_cast<CEOID>(oid), &info));
  EXPECT_EQ(info.wObjType, OBJTYPE_RECORD);
  EXPECT_EQ(info.infRecord.oidParent, static_cast<CEOID>(tasks));
  EXPECT_FALSE(CeOidGetInfo(0, &info));
  EXPECT_FALSE(CeOidGetInfo(static_cast<CEOID>(-1), &info));
  // This task was added last, so the next number has not been handed out and must name nothing.
  EXPECT_FALSE(CeOidGetInfo(static_cast<CEOID>(oid + 1), &info));
}

// While another connection holds the write lock, a Save must return the busy error and leave the
// object fit for another try. Covers an existing task and one that was never stored.
TEST_F(PoomTest, ASaveThatCannotBeStoredReportsItsFailure) {
  // Cuts the wait for a locked file to 100 ms, so that the two blocked saves end quickly. It is
  // set before the session is opened.
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "100", 1);
  auto app = LogOn();
  LONG oid = AddTask(app.Get(), u"before");
  // Another connection holds the write lock past the busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything. Reading remains
  // possible, so the lookups below still work and only the saves are blocked.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto task = TaskOf(app.Get(), oid);
  ASSERT_EQ(task->put_Subject(u"after"), S_OK);
  EXPECT_EQ(task->Save(), HRESULT_FROM_WIN32(ERROR_BUSY));
  auto items = Items(app.Get());
  IDispatch* item = nullptr;
  ASSERT_EQ(items->Add(&item), S_OK);
  auto added = AsTask(item);
  EXPECT_EQ(added->Save(), HRESULT_FROM_WIN32(ERROR_BUSY));
  // Set to -1 so that reading 0 proves the getter wrote it. A task whose first Save failed still
  // has no oid.
  LONG none = -1;
  added->get_Oid(&none);
  EXPECT_EQ(none, 0);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Subject(TaskOf(app.Get(), oid).Get()), u"before");
  // The same object is saved again without a new put, so the changed subject must have survived
  // the failed attempt.
  EXPECT_EQ(task->Save(), S_OK);   // and works once the store is free
  EXPECT_EQ(Subject(TaskOf(app.Get(), oid).Get()), u"after");
}

// A session keeps its subject order from load to load and places only what
// changed; whatever the changes, the order must be the one a new session
// sorts from scratch.
TEST_F(PoomTest, SubjectOrderFollowsChangesAcrossLoads) {
  auto app = LogOn();
  auto other = LogOn();   // another session: its changes reach app only through the file
  std::vector<LONG> oids;
  // Subjects count down while oids go up: the first task is "task 23" and the last "task 00". The
  // subject order is thus the exact reverse of the oid order, and an order that was never sorted
  // would stand out.
  for (int i = 0; i < 24; ++i) {
    char16_t subject[] = u"task 00";
    subject[5] = static_cast<char16_t>(u'0' + (23 - i) / 10);
    subject[6] = static_cast<char16_t>(u'0' + (23 - i) % 10);
    oids.push_back(AddTask(app.Get(), subject, i % 3));
  }
  // The subject order, then each importance of it after a "|".
  auto sorted = [](IPOutlookApp* session) {
    auto items = Items(session);
    EXPECT_EQ(items->Sort(u"[Subject]", VARIANT_FALSE), S_OK);
    std::vector<std::u16string> order = Subjects(items.Get());
    for (const char16_t* query : {u"[Importance] = 0", u"[Importance] = 1", u"[Importance] = 2"}) {
      com::ComPtr<IPOutlookItemCollection> restricted;
      EXPECT_EQ(items->Restrict(query, restricted.Out()), S_OK);
      order.push_back(u"|");
      for (const std::u16string& subject : Subjects(restricted.Get())) order.push_back(subject);
    }
    return order;
  };
  // A session opened now has no order from earlier loads, so what it returns serves as the
  // reference.
  auto fresh = [&] {
    auto newSession = LogOn();
    return sorted(newSession.Get());
  };
  auto rename = [](IPOutlookApp* session, LONG oid, const char16_t* subject) {
    auto task = TaskOf(session, oid);
    ASSERT_EQ(task->put_Subject(subject), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
  };
  EXPECT_EQ(sorted(app.Get()).front(), u"task 00");
  auto stale = Items(app.Get());   // loaded before the changes below

  rename(app.Get(), oids[0], u"aardvark");   // "task 23" moves to the front
  EXPECT_EQ(sorted(app.Get()), fresh());
  EXPECT_EQ(sorted(app.Get()).front(), u"aardvark");
  {
    auto task = TaskOf(other.Get(), oids[0]);   // and to another importance
    // This task started with importance 0, so it has to leave that group and join the group of
    // importance 2, while its place in the full order stays the same.
    ASSERT_EQ(task->put_Importance(olImportanceHigh), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
  }
  EXPECT_EQ(sorted(app.Get()), fresh());

  // Several kinds of change come in one load: a move to the end, a deletion and two additions, one
  // of which ties with an existing subject.
  rename(other.Get(), oids[5], u"zebra");
  ASSERT_EQ(TaskOf(other.Get(), oids[7])->Delete(), S_OK);
  AddTask(other.Get(), u"task 105");
  AddTask(other.Get(), u"Task 10");   // equal to "task 10" up to case: after it, by oid
  EXPECT_EQ(sorted(app.Get()), fresh());
  EXPECT_EQ(sorted(app.Get()).back(), u"zebra");

  // Most tasks changed at once.
  for (int i = 1; i < 20; ++i) {
    // Skips the task named "zebra" and the deleted one, which leaves 17 renamed tasks sharing two
    // subjects. Within each subject only the oid decides, so this also tests long runs of ties.
    if (i != 5 && i != 7) rename(other.Get(), oids[i], i % 2 ? u"odd" : u"even");
  }
  EXPECT_EQ(sorted(app.Get()), fresh());

  // The collection from before the changes still sorts its own rows.
  ASSERT_EQ(stale->Sort(u"[Subject]", VARIANT_FALSE), S_OK);
  std::vector<std::u16string> before = Subjects(stale.Get());
  // The old collection still counts the task deleted since, and below it shows the original
  // subjects. Sorting it must not bring in rows or an order from later loads.
  ASSERT_EQ(before.size(), 24u);
  {
    com::ComPtr<IPOutlookItemCollection> high;   // restricted from its own rows, not the cache's
    // Gives the tasks whose index leaves 2 when divided by 3, as they were created. "task 18" is
    // among them although it has been renamed to "zebra", and "task 23" is absent although its
    // importance was raised later.
    ASSERT_EQ(stale->Restrict(u"[Importance] = 2", high.Out()), S_OK);
    EXPECT_EQ(Subjects(high.Get()), (std::vector<std::u16string>{u"task 00", u"task 03", u"task 06", u"task 09",
                                                                  u"task 12", u"task 15", u"task 18", u"task 21"}));
  }
  EXPECT_EQ(before.front(), u"task 00");
  EXPECT_EQ(before.back(), u"task 23");

  // Everything deleted.
  for (LONG oid : oids) {
    if (oid == oids[7]) continue;   // already deleted
    ASSERT_EQ(TaskOf(other.Get(), oid)->Delete(), S_OK);
  }
  // Only the two tasks added by the other session are left. Both have normal importance, so the
  // groups for 0 and 2 are empty.
  EXPECT_EQ(sorted(app.Get()),
            (std::vector<std::u16string>{u"Task 10", u"task 105", u"|", u"|", u"Task 10", u"task 105", u"|"}));
}

// A session reads again only what the change log names since its last load,
// or everything when the log names many tasks or lost entries: either way its collections
// hold exactly what a new session reads.
// A few changes are made in the last load's own place when nothing else
// holds it; a collection still held keeps the load it was made from.
TEST_F(PoomTest, ACollectionHeldAcrossChangesKeepsItsTasks) {
  auto app = LogOn();
  std::vector<LONG> oids;
  for (const char16_t* s : {u"alpha", u"bravo", u"charlie", u"delta"}) oids.push_back(AddTask(app.Get(), s));
  auto held = Items(app.Get());
  const std::vector<std::u16string> before{u"alpha", u"bravo", u"charlie", u"delta"};
  ASSERT_EQ(Subjects(held.Get()), before);
  // Each round renames "bravo", deletes one of the old tasks and adds a new one. After both,
  // "charlie" and "delta" are gone, and "echo" and "foxtrot" have come.
  for (int round = 0; round < 2; ++round) {
    // The first round's load is shared with held, the second's is not.
    auto task = TaskOf(app.Get(), oids[1]);
    ASSERT_EQ(task->put_Subject(round ? u"bravo 2" : u"bravo 1"), S_OK);
    ASSERT_EQ(task->Save(), S_OK);
    ASSERT_EQ(TaskOf(app.Get(), oids[2 + round])->Delete(), S_OK);
    AddTask(app.Get(), round ? u"foxtrot" : u"echo");
  }
  EXPECT_EQ(Subjects(held.Get()), before);
  EXPECT_EQ(Subjects(Items(app.Get()).Get()), (std::vector<std::u16string>{u"alpha", u"bravo 2", u"echo", u"foxtrot"}));
  // A task taken from the held collection still reads as it was.
  IDispatch* item = nullptr;
  // "charlie" was deleted in the first round, so it can be read here only from the rows that the
  // held collection kept.
  ASSERT_EQ(held->Item(3, &item), S_OK);
  EXPECT_EQ(Subject(AsTask(item).Get()), u"charlie");
}

// After each step, the long-lived session must report the same rows as one opened just then. The
// steps build on one another, and each comparison also brings the session up to date for the next
// step.
TEST_F(PoomTest, ItemsHoldEveryCommittedChangeAcrossLoads) {
  auto app = LogOn();
  auto other = LogOn();
  std::vector<LONG> oids;
  for (int i = 0; i < 40; ++i) oids.push_back(AddTask(app.Get(), u"task"));
  // Copies every row in collection order, with the fields that the steps change, so a missed
  // update, a lost row or a doubled one makes the comparison fail.
  auto state = [](IPOutlookApp* session) {
    auto items = Items(session);
    int count = 0;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    std::vector<std::tuple<LONG, std::u16string, LONG, VARIANT_BOOL, std::u16string>> rows;
    for (int i = 1; i <= count; ++i) {
      IDispatch* item = nullptr;
      EXPECT_EQ(items->Item(i, &item), S_OK);
      auto task = AsTask(item);
      LONG oid = 0, importance = 0;
      VARIANT_BOOL complete = VARIANT_FALSE;
      BSTR categories = nullptr;
      task->get_Oid(&oid);
      task->get_Importance(&importance);
      task->get_Complete(&complete);
      task->get_Categories(&categories);
      rows.emplace_back(oid, Subject(task.Get()), importance, complete, categories ? categories : u"");
      SysFreeString(categories);
    }
    return rows;
  };
  auto fresh = [&] {
    auto newSession = LogOn();
    return state(newSession.Get());
  };
  // Loads the task, applies the change and saves it. Through the session argument a step chooses
  // whether the tested session or the other one makes the change.
  auto edit = [](IPOutlookApp* session, LONG oid, const std::function<void(ITask*)>& change) {
    auto task = TaskOf(session, oid);
    change(task.Get());
    ASSERT_EQ(task->Save(), S_OK);
  };
  EXPECT_EQ(state(app.Get()), fresh());

  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"nothing", [] {}},
      {"own edit", [&] { edit(app.Get(), oids[3], [](ITask* t) { t->put_Importance(olImportanceHigh); }); }},
      {"other's edits",
       [&] {
         edit(other.Get(), oids[4], [](ITask* t) { t->put_Complete(VARIANT_TRUE); });
         edit(other.Get(), oids[5], [](ITask* t) { t->put_Categories(u"Home, Work"); });
       }},
      {"other's delete and add",
       [&] {
         ASSERT_EQ(TaskOf(other.Get(), oids[6])->Delete(), S_OK);
         AddTask(other.Get(), u"new one", olImportanceLow);
       }},
      {"a task changed twice, then deleted",
       [&] {
         // One task is named several times by the changes since the last load and no longer exists
         // at the end. The session must drop it once and not expect to find a row for it.
         edit(other.Get(), oids[7], [](ITask* t) { t->put_Subject(u"first"); });
         edit(other.Get(), oids[7], [](ITask* t) { t->put_Subject(u"second"); });
         ASSERT_EQ(TaskOf(other.Get(), oids[7])->Delete(), S_OK);
       }},
      {"an edit whose log entry was pruned before it was read",
       [&] {
         edit(other.Get(), oids[1], [](ITask* t) { t->put_Subject(u"pruned"); });
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
         // Empties the log after the edit of oids[1]. The next edit adds an entry for oids[2]
         // alone, so the log is not empty but has a gap. A session that trusted the remaining
         // entry would keep the old subject of oids[1]. It has to notice the loss and read
         // everything.
         EXPECT_EQ(sqlite3_exec(db, "DELETE FROM changes", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
         edit(other.Get(), oids[2], [](ITask* t) { t->put_Subject(u"logged"); });
       }},
      {"many edits at once",
       [&] {
         // Changes 32 of the tasks in one go, to reach the case where reading everything replaces
         // reading the named tasks one by one.
         for (int i = 8; i < 40; ++i) edit(other.Get(), oids[i], [](ITask* t) { t->put_Subject(u"renamed"); });
       }},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(state(app.Get()), fresh()) << step.what;
  }
}

// A load of thousands of new rows is made on several threads: every task
// still comes once, with its own fields, in the subject order; and so after
// a quarter of them changed, when unchanged subjects keep their keys.
TEST_F(PoomTest, ALoadOfManyTasksGivesEachTaskOnceInSubjectOrder) {
  HRESULT hr = S_OK;
  auto store = pim::Store::Open(path_, &hr, nullptr);
  ASSERT_TRUE(store);
  // Mixes plain letters, an accent, different case, Japanese text and an empty word, so the sort
  // keys differ in kind as well as in length.
  const char16_t* const words[] = {u"call", u"Caf\u00e9", u"report", u"zebra", u"\u65e5\u672c", u"apfel", u""};
  // Derives all fields from i, so each task can be predicted. For i = 8 the subject is "Café Café
  // i", with categories "Work, Home", the note "nnn" and importance 2. There are only 49 * 26 =
  // 1274 different subjects, so among 20000 tasks each occurs at least 15 times and the oid has
  // many ties to settle.
  auto fields = [&](int i) {
    pim::TaskFields f;
    f.subject = std::u16string(words[i % 7]) + u" " + std::u16string(words[i / 7 % 7]) + u" " +
                std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    f.categories = i % 3 ? u"Work, Home" : u"";
    f.note = std::u16string(static_cast<size_t>(i % 5), u'n');
    f.importance = i % 3;
    return f;
  };
  // Enough oids for the first load to read the store in parts.
  std::vector<LONG> oids(20000);
  // Creates all tasks in one transaction instead of committing each one. The first failure is
  // returned from the callback, so the assertion reports it.
  ASSERT_EQ(store->InTransaction([&] {
    for (size_t i = 0; i < oids.size(); ++i)
      if (HRESULT failed = store->CreateTask(fields(static_cast<int>(i)), &oids[i]); FAILED(failed)) return failed;
    return S_OK;
  }),
            S_OK);
  using Row = std::tuple<std::string, LONG, std::u16string, std::u16string, std::u16string, LONG>;
  // Reads the rows back from the store and orders them by sort key and then by oid, which is the
  // rule the session has to follow. The texts are copied into the rows, so these do not depend on
  // the views passed to the callback.
  auto expected = [&] {
    std::vector<Row> rows;
    EXPECT_EQ(store->ForEachTask([&](const pim::Store::TaskView& v) {
      rows.emplace_back(pim::SortKey(v.subject), v.oid, std::u16string(v.subject), std::u16string(v.categories),
                        std::u16string(v.note), v.importance);
    }),
              S_OK);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    return rows;
  };
  auto app = LogOn();
  // Turns a collection into rows of the same shape as the expected ones. The sort key is computed
  // again from the subject that was read, so whole rows can be compared.
  auto read = [&](IPOutlookItemCollection* items) {
    int count = 0;
    items->get_Count(&count);
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
      IDispatch* item = nullptr;
      EXPECT_EQ(items->Item(i, &item), S_OK);
      auto task = AsTask(item);
      LONG oid = 0, importance = 0;
      BSTR categories = nullptr, note = nullptr;
      task->get_Oid(&oid);
      task->get_Importance(&importance);
      task->get_Categories(&categories);
      task->get_Note(&note);
      std::u16string subject = Subject(task.Get());
      rows.emplace_back(pim::SortKey(subject), oid, subject, categories ? categories : u"", note ? note : u"",
                        importance);
      SysFreeString(categories);
      SysFreeString(note);
    }
    return rows;
  };
  // The whole load in subject order, and each importance's tasks in it.
  auto loaded = [&] {
    auto items = Items(app.Get());
    EXPECT_EQ(items->Sort(u"[Subject]", VARIANT_FALSE), S_OK);
    std::vector<Row> rows = read(items.Get());
    for (LONG importance = olImportanceLow; importance <= olImportanceHigh; ++importance) {
      std::u16string query = u"[Importance] = " + std::u16string(1, static_cast<char16_t>(u'0' + importance));
      // A raw pointer here, so the collection is released by hand after it has been read.
      IPOutlookItemCollection* restricted = nullptr;
      EXPECT_EQ(items->Restrict(query.c_str(), &restricted), S_OK);
      std::vector<Row> of;
      // Filtering the sorted rows keeps their order, so this gives exactly what Restrict should
      // return for the importance.
      std::copy_if(rows.begin(), rows.end(), std::back_inserter(of),
                   [&](const Row& row) { return std::get<5>(row) == importance; });
      EXPECT_EQ(read(restricted), of) << "importance " << importance;
      restricted->Release();
    }
    return rows;
  };
  EXPECT_EQ(loaded(), expected());
  ASSERT_EQ(store->InTransaction([&] {
    for (size_t i = 0; i < oids.size(); i += 4) {
      pim::TaskFields f = fields(static_cast<int>(i) + 1);
      // Changes every fourth task, 5000 in all. Indexes divisible by 8 get only a new note and
      // importance and keep their subject, although f holds another one. The rest take all fields
      // of the following index, so task 4 becomes "apfel call f". Kept and new sort keys thus have
      // to be merged into one order.
      unsigned mask = i % 8 ? pim::kAllFields : pim::kNote | pim::kImportance;   // some keep their subject
      if (HRESULT failed = store->UpdateTask(oids[i], mask, f, nullptr, nullptr); FAILED(failed)) return failed;
    }
    return S_OK;
  }),
            S_OK);
  // The same session loads again, so rows and keys left from the first load must not show through
  // where a task has changed.
  EXPECT_EQ(loaded(), expected());
}
