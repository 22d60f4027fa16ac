// Change messages: which databases count, and the three kinds arriving from
// another process.
#include <windbase.h>

#include <string>
#include <vector>

#include "core/task_list.h"
#include "core/task_list_view.h"
#include "store/task_store.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

class NotificationTest : public ProgramTest {};

// The oid of the database of this name, looked up through the object store.
LONG DatabaseNamed(const std::u16string& name) {
  for (LONG oid = 1; oid < 64; ++oid) {
    CEOIDINFO info;
    if (CeOidGetInfo(static_cast<CEOID>(oid), &info) && info.wObjType == OBJTYPE_DATABASE &&
        name == info.infDatabase.szDbaseName)
      return oid;
  }
  return 0;
}

std::vector<std::u16string> Texts() {
  std::vector<std::u16string> texts;
  for (const auto& row : ReadList().rows) texts.push_back(row.text);
  return texts;
}

TEST_F(NotificationTest, OnlyTheTasksDatabaseCounts) {
  LONG task = Seed({.subject = u"a"});
  Open();
  LONG tasks = DatabaseNamed(u"Tasks Database");
  LONG contacts = DatabaseNamed(u"Contacts Database");
  ASSERT_NE(tasks, 0);
  ASSERT_NE(contacts, 0);
  EXPECT_TRUE(IsTasksDatabase(tasks));
  EXPECT_FALSE(IsTasksDatabase(contacts));
  EXPECT_FALSE(IsTasksDatabase(task)) << "a record is no database";
  EXPECT_FALSE(IsTasksDatabase(0x7ffffff0));
  d().Run([&] {
    AddSentinelRow();
    for (UINT message : {DB_CEOID_CREATED, DB_CEOID_RECORD_DELETED, DB_CEOID_CHANGED})
      SendMessageW(mainWindow, message, static_cast<WPARAM>(task), contacts);
    SendMessageW(mainWindow, DB_CEOID_CHANGED, static_cast<WPARAM>(task), 0x7ffffff0);
    EXPECT_TRUE(SentinelRowPresent()) << "rebuilt for another database";
    SendMessageW(mainWindow, DB_CEOID_CHANGED, static_cast<WPARAM>(task), tasks);
    EXPECT_FALSE(SentinelRowPresent());
  });
}

TEST_F(NotificationTest, ChangesFromAnotherProcessRebuildWithTheirSelection) {
  for (const char16_t* subject : {u"a", u"c", u"e"}) Seed({.subject = subject});
  LONG last = Seed({.subject = u"g"});
  Open();

  // Created: a listed task becomes the selected row.
  LONG created = RunWriter("add d 1");
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 5; }));
  d().Run([&] {
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c", u"   d", u"   e", u"   g"}));
    EXPECT_EQ(SelectedOid(), created);
  });

  // Changed: completed elsewhere, it leaves the list; its oid is not listed, so row 0.
  RunWriter("complete " + std::to_string(created));
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 4; }));
  d().Run([] { EXPECT_EQ(ReadList().selected, 0); });

  // Deleted: the remembered row index stays, clamped to the last row.
  d().Run([] {
    SelectTaskRow(3);
    selectedRow = 3;
  });
  RunWriter("delete " + std::to_string(last));
  ASSERT_TRUE(d().WaitFor([] { return Texts().size() == 3; }));
  d().Run([] {
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"   a", u"   c", u"   e"}));
    EXPECT_EQ(ReadList().selected, 2);
  });
}

}  // namespace
