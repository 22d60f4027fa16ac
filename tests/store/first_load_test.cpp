// The first load of a store read in parts, its rows made where they stay or
// laid out anew after reading: either way every task's row as the store
// holds it, in oid order, and each part's rows listed by importance (high
// first) and then by subject, as the lists walk them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <string>

#include "pim/collation.h"
#include "pim/first_load.h"
#include "pim/store.h"
#include "temp_folder.h"

namespace {

TEST(FirstLoadTest, EveryRowAsStoredAndEachPartListedByImportanceThenSubject) {
  TempFolder temp;
  std::string path = temp.Path() + "/pim.sqlite";
  HRESULT hr = S_OK;
  auto store = pim::Store::Open(path, &hr, nullptr);
  ASSERT_TRUE(store);
  // Narrow and wide texts, notes, categories and rules; enough oids for parts.
  const char16_t* const words[] = {u"call", u"Caf\u00e9", u"report", u"\u65e5\u672c", u"apfel", u""};
  std::vector<LONG> oids(20000);
  ASSERT_EQ(store->InTransaction([&] {
    for (size_t i = 0; i < oids.size(); ++i) {
      pim::TaskFields f;
      f.subject = std::u16string(words[i % 6]) + u" " + std::u16string(words[i / 6 % 6]) + u" " +
                  std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
      f.categories = i % 3 ? u"Work, Home" : u"";
      f.note = std::u16string(i % 5, u'n');
      f.importance = static_cast<LONG>(i % 3);
      f.complete = i % 4 == 0;
      if (i % 7 == 0) {
        f.recurrence = olRecursWeekly;
        f.rule = "FREQ=WEEKLY;INTERVAL=2";
        f.start = 46000 + static_cast<double>(i % 90);
      }
      if (HRESULT failed = store->CreateTask(f, &oids[i]); FAILED(failed)) return failed;
    }
    return S_OK;
  }),
            S_OK);
  // Numbers no row keeps narrow, and an importance of its own.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string sql = "UPDATE tasks SET start_day = 3000000000, importance = 1000 WHERE oid IN (" +
                    std::to_string(oids[17]) + ", " + std::to_string(oids[10001]) + ")";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  std::vector<pim::TaskRecord> stored;
  ASSERT_EQ(store->ForEachTask([&](const pim::Store::TaskView& v) {
    pim::TaskRecord r;
    ASSERT_EQ(store->GetTask(v.oid, &r), S_OK);
    stored.push_back(r);
  }),
            S_OK);

  auto listedBefore = [](const pim::TaskRow* a, const pim::TaskRow* b) {
    if (a->Importance() != b->Importance()) return a->Importance() > b->Importance();
    return pim::SubjectBefore(a, b);
  };
  for (int64_t layOutFrom : {pim::kLayOutFrom, int64_t{0}}) {
    SCOPED_TRACE(layOutFrom ? "made where they stay" : "laid out anew");
    std::vector<pim::RowRef> rows;
    std::vector<std::vector<pim::KeyedRow>> listed;
    ASSERT_EQ(pim::LoadInRanges(*store, &rows, &listed, layOutFrom), S_OK);
    ASSERT_GT(listed.size(), 1u);
    ASSERT_EQ(rows.size(), stored.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      pim::TaskRecord r = rows[i]->Record();
      ASSERT_EQ(r.oid, stored[i].oid);
      ASSERT_TRUE(r.fields == stored[i].fields) << "oid " << r.oid;
      ASSERT_EQ(r.completed, stored[i].completed) << "oid " << r.oid;
      ASSERT_EQ(rows[i]->SubjectKey(), pim::SortKey(stored[i].fields.subject)) << "oid " << r.oid;
    }
    std::set<const pim::TaskRow*> all;
    for (const pim::RowRef& row : rows) all.insert(row.get());
    std::set<const pim::TaskRow*> inParts;
    for (const auto& part : listed) {
      std::vector<const pim::TaskRow*> partRows;
      for (const pim::KeyedRow& k : part) {
        EXPECT_EQ(k.first, pim::Keyed(k.row).first);
        EXPECT_EQ(k.second, pim::Keyed(k.row).second);
        partRows.push_back(k.row);
      }
      EXPECT_TRUE(std::is_sorted(partRows.begin(), partRows.end(), listedBefore));
      inParts.insert(partRows.begin(), partRows.end());
    }
    EXPECT_EQ(inParts, all);
  }
}

}  // namespace
