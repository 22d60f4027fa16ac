// The rebuild against a plain reference over randomized stores and filters:
// the reference reads every task through the store's own API and applies
// the rebuild's rules in straightforward code (importance high to low, then
// the store's subject order with ties by oid; every task counted and its
// categories collected; the four filters, the 1000-row cap, the row texts
// and the selection rules). Rows, counts, the category table and the
// selection must be the same after the first load and after changes made
// by another connection between rebuilds.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/category_table.h"
#include "core/filters.h"
#include "core/task_list.h"
#include "pim/collation.h"
#include "pim/store.h"
#include "program/program_fixture.h"

using namespace program_test;

namespace {

struct Expected {
  std::vector<Row> rows;
  int selected = -1;
  int total = 0, active = 0, high = 0;
  std::vector<std::u16string> categories;   // CategoryTable's used entries
};

struct RefTask {
  LONG oid;
  std::u16string subject, categories;
  LONG importance;
  bool complete, recurring;
  DATE start, due;
  std::string key;
};

// Part of the category table's rules: the names of one list, in order.
void CollectNames(const std::u16string& list, std::vector<std::u16string>* table) {
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(u',', at);
    if (end == std::u16string::npos) end = list.size();
    if (end > at) {
      if (table->size() == CategoryTableSize) return;
      std::u16string name = list.substr(at, end - at);
      if (name.size() > static_cast<size_t>(TextChars)) {
        name.resize(TextChars);
        if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
      }
      if (std::find(table->begin(), table->end(), name) == table->end()) table->push_back(name);
    }
    at = end + 1;
    if (end == list.size()) break;
    while (at < list.size() && list[at] == u' ') ++at;
  }
}

Expected Reference(pim::Store& store, DATE today, LONG selectOid, bool keepRow, int selectedBefore) {
  std::vector<RefTask> tasks;
  EXPECT_EQ(store.ForEachTask([&](const pim::Store::TaskView& v) {
    tasks.push_back({v.oid, std::u16string(v.subject), std::u16string(v.categories), v.importance, v.complete,
                     v.recurrence != olRecursNone, v.start, v.due, pim::SortKey(v.subject)});
  }),
            S_OK);
  std::sort(tasks.begin(), tasks.end(), [](const RefTask& a, const RefTask& b) {
    if (a.importance != b.importance) return a.importance > b.importance;
    if (a.key != b.key) return a.key < b.key;
    return a.oid < b.oid;
  });
  Expected e;
  e.total = static_cast<int>(tasks.size());
  e.categories = {u"", std::u16string(1, NoCategory)};
  int found = 0;
  for (const RefTask& t : tasks) {
    if (!t.complete) {
      ++e.active;
      if (t.importance == olImportanceHigh) ++e.high;
    }
    CollectNames(t.categories, &e.categories);
    if (!CategoryMatches(t.categories.c_str()) || !DateMatches(t.start, today) || !TextMatches(t.subject.c_str()) ||
        !StatusMatches(t.complete) || e.rows.size() == MaxListedTasks)
      continue;
    WCHAR text[RowChars + 1];
    BuildRowText(text, t.importance, t.due, t.start, t.recurring, t.complete, t.subject.c_str(), today);
    if (t.oid == selectOid) found = static_cast<int>(e.rows.size());
    e.rows.push_back({text, t.oid});
  }
  std::sort(e.categories.begin() + 1, e.categories.end(),
            [](const std::u16string& a, const std::u16string& b) { return CompareCategoryNames(a.c_str(), b.c_str()) < 0; });
  int row = keepRow ? selectedBefore : found;
  e.selected = std::min(row, static_cast<int>(e.rows.size()) - 1);
  return e;
}

// Subjects that tie, differ only in case or accents, are empty, long or
// carry the letters the collation places apart from their bytes; units on
// either side of 255 (a row keeps its texts one byte a unit when it can).
const char16_t* const kWords[] = {u"call", u"Call", u"CALL", u"caf\u00e9", u"cafe", u"\u00c4pfel", u"apfel", u"zebra",
                                  u"Stra\u00dfe", u"strasse", u"\u65e5\u672c", u"a", u"", u"report", u"x",
                                  u"\U0001F600", u"\u00ffy", u"\u0100a", u"\u00a0nbsp"};
const char16_t* const kCategories[] = {u"Work", u"work", u"Home", u"Errands", u"Caf\u00e9", u"Zeta", u"a b",
                                       u"Work,Home", u"Home, Work", u", Garden", u"Calls,  Email", u"x,,y",
                                       u"\u0431\u0430\u043d\u043a", u"\u00ff", u"\u0100"};

pim::TaskFields RandomTask(std::mt19937& random) {
  auto pick = [&](auto& list) { return std::u16string(list[random() % std::size(list)]); };
  pim::TaskFields f;
  int words = static_cast<int>(random() % 4);
  for (int w = 0; w < words; ++w) f.subject += (w ? u" " : u"") + pick(kWords);
  if (random() % 40 == 0) f.subject += std::u16string(70, u'q');
  f.importance = static_cast<LONG>(random() % 3);
  f.complete = random() % 3 == 0;
  if (random() % 2) f.categories = pick(kCategories);
  if (random() % 10 == 0) f.categories += u", " + pick(kCategories);
  if (random() % 3 == 0) f.start = Today - 5 + static_cast<double>(random() % 10);
  if (random() % 3 == 0) f.due = Today - 5 + static_cast<double>(random() % 10);
  if (random() % 8 == 0) f.recurrence = olRecursWeekly;
  return f;
}

// A store of leastTasks to twice as many; from 20,000 the first load reads
// the store in parts, on several threads at once.
struct Case {
  unsigned seed;
  int leastTasks;
};

class RebuildDifferentialTest : public ProgramTest, public ::testing::WithParamInterface<Case> {};

TEST_P(RebuildDifferentialTest, RowsCountsCategoriesAndSelectionMatchTheReference) {
  std::mt19937 random(GetParam().seed);
  HRESULT error = S_OK;
  auto store = pim::Store::Open(folder_ + "/pim.sqlite", &error, nullptr);
  ASSERT_TRUE(store);
  int size = GetParam().leastTasks + static_cast<int>(random() % static_cast<unsigned>(GetParam().leastTasks));
  std::vector<LONG> oids(static_cast<size_t>(size));
  ASSERT_EQ(store->InTransaction([&] {
    for (LONG& oid : oids)
      if (HRESULT hr = store->CreateTask(RandomTask(random), &oid); FAILED(hr)) return hr;
    // Gaps among the oids, as deletions leave them.
    for (LONG& oid : oids)
      if (random() % 10 == 0) {
        if (HRESULT hr = store->DeleteTask(oid); FAILED(hr)) return hr;
        oid = 0;
      }
    return S_OK;
  }),
            S_OK);
  Open();
  const char16_t* const texts[] = {u"", u"", u"call", u"CAF\u00c9", u"a", u"zz"};
  const char16_t* const filters[] = {u"", u"", u"\u0001", u"Work", u"home", u"Garden", u"Email", u"Nothing"};
  for (int round = 0; round < 12; ++round) {
    // Another connection changes, adds and deletes tasks between rebuilds.
    if (round > 0) {
      ASSERT_EQ(store->InTransaction([&] {
        int changes = round % 4 == 0 ? size / 4 : 1 + static_cast<int>(random() % 20);
        for (int c = 0; c < changes; ++c) {
          LONG& oid = oids[random() % oids.size()];
          HRESULT hr = S_OK;
          switch (random() % 4) {
            case 0:
              if (oid) hr = store->DeleteTask(oid);
              oid = 0;
              break;
            case 1:
              hr = store->CreateTask(RandomTask(random), &oid);
              break;
            default:
              if (oid) hr = store->UpdateTask(oid, random() % 2 ? pim::kSubject : pim::kAllFields, RandomTask(random),
                                              nullptr, nullptr);
          }
          if (FAILED(hr)) return hr;
        }
        return S_OK;
      }),
                S_OK);
    }
    int status = static_cast<int>(random() % 3), date = static_cast<int>(random() % 3);
    std::u16string text = texts[random() % std::size(texts)], category = filters[random() % std::size(filters)];
    LONG selectOid = random() % 3 ? oids[random() % oids.size()] : static_cast<LONG>(random() % 2) - 1;
    bool keepRow = random() % 3 == 0;
    int selectedBefore = static_cast<int>(random() % 1200) - 1;
    SCOPED_TRACE("round " + std::to_string(round));
    d().Run([&] {
      statusFilter = status;
      dateFilter = date;
      lstrcpyW(textFilter, text.c_str());
      lstrcpyW(categoryFilter, category.c_str());
      selectedRow = selectedBefore;
      RebuildTaskList(selectOid, keepRow);
      Expected e = Reference(*store, Today, selectOid, keepRow, selectedBefore);
      ListState list = ReadList();
      ASSERT_EQ(list.rows.size(), e.rows.size());
      for (size_t k = 0; k < e.rows.size(); ++k) {
        ASSERT_EQ(list.rows[k], e.rows[k]) << "row " << k;
        ASSERT_EQ(ListedTasks[k], e.rows[k].oid) << "row " << k;
      }
      EXPECT_EQ(listedCount, static_cast<int>(e.rows.size()));
      EXPECT_EQ(totalTasks, e.total);
      EXPECT_EQ(activeTasks, e.active);
      EXPECT_EQ(highPriorityTasks, e.high);
      std::vector<std::u16string> table(CategoryTable, CategoryTable + categoryCount);
      EXPECT_EQ(table, e.categories);
      EXPECT_EQ(selectedRow, e.selected);
      EXPECT_EQ(list.selected, e.selected);
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RebuildDifferentialTest,
                         ::testing::Values(Case{1u, 1000}, Case{2u, 1000}, Case{3u, 1000}, Case{20261222u, 1000},
                                           Case{4u, 20000}),
                         [](const auto& info) {
                           return std::to_string(info.param.seed) + "_" + std::to_string(info.param.leastTasks);
                         });

}  // namespace
