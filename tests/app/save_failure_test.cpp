// Changes the store refuses because another program holds it longer than the
// busy timeout: the user is told why, nothing is stored, and what was typed
// stays in its dialog, so that the same change goes through once the store
// is free again.
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/app_fixture.h"
#include "core/ids.h"
#include "shell/shell.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// Another program's exclusive hold on the store, as long as it lives or
// until Release.
class StoreHold {
 public:
  explicit StoreHold(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~StoreHold() {
    Release();
    sqlite3_close(db_);
  }
  bool Held() const { return held_; }
  void Release() {
    if (held_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    held_ = false;
  }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

const char16_t kRefusal[] = u"The change was not saved. The requested resource is in use.";

class SaveFailureTest : public AppTest {
 protected:
  void SetUp() override {
    setenv("TIVVEL_BUSY_TIMEOUT_MS", "20", 1);
    AppTest::SetUp();
  }
  // The text of the open "Warning" box, or nothing when none is open.
  std::u16string WarningText() {
    automation::Snapshot s = Screen();
    const automation::WindowInfo* box = Dialog(s, u"Warning");
    if (!box) return u"";
    for (const auto& w : s.windows)
      if (w.parent == box->hwnd && w.className == u"STATIC") return w.text;
    return u"(a box without text)";
  }
  void Command(WORD id) {
    d.Run([&] { PostMessageW(FindWindowW(u"TIVVEL", u"Tivvel"), WM_COMMAND, id, 0); });
    d.WaitIdle();
  }
  std::vector<pim::TaskRecord> StoredTasks() {
    std::vector<pim::TaskRecord> tasks;
    store->ForEachTask([&](const pim::Store::TaskView& t) { tasks.push_back(StoredTask(t.oid)); });
    return tasks;
  }
};

}  // namespace

namespace pim {
bool operator==(const TaskRecord& a, const TaskRecord& b) {
  return a.oid == b.oid && a.fields == b.fields && a.completed == b.completed;
}
}  // namespace pim

TEST_F(SaveFailureTest, ARefusedChangeIsToldAndWhatWasTypedStaysToRetry) {
  AddTask(u"Call the plumber", olImportanceNormal, u"Home");
  AddTask(u"Write report", olImportanceNormal, u"Work");
  struct Case {
    const char* name;
    std::function<void()> act;   // up to the moment the store is asked
    const char16_t* keptOpen;    // the dialog that keeps the text, if any
    int editId;
    const char16_t* kept;        // the text it keeps
  } cases[] = {
      {"quick insert", [&] { d.Type(u"buy milk"); d.Key("Enter"); }, u"Quick Insert", 1012, u"buy milk"},
      {"rename", [&] { d.Key("ctrl+r"); d.Type(u"Call the electrician"); d.Key("Enter"); }, u"Rename", 1004,
       u"Call the electrician"},
      {"complete", [&] { d.Key("Space"); }, nullptr, 0, nullptr},
      {"raise", [&] { d.Key("+"); }, nullptr, 0, nullptr},
      {"lower", [&] { d.Key("-"); }, nullptr, 0, nullptr},
      // Move mode lists no "all categories" row: Down picks "- No category -".
      {"move", [&] { d.Key("ctrl+m"); d.Key("Down"); d.Key("Enter"); }, u"Categories", 0, nullptr},
      // Enter answers Yes, the confirmation's default.
      {"delete", [&] { d.Key("Delete"); d.Key("Enter"); }, nullptr, 0, nullptr},
      {"delete listed", [&] { Command(IDM_DELETELISTED); d.Key("Enter"); }, nullptr, 0, nullptr},
  };
  StartTivvel();
  for (const Case& c : cases) {
    std::vector<pim::TaskRecord> before = StoredTasks();
    std::vector<std::u16string> rows = Rows();
    {
      StoreHold hold(folder + "/pim.sqlite");
      ASSERT_TRUE(hold.Held()) << c.name;
      c.act();
      EXPECT_EQ(WarningText(), kRefusal) << c.name;
      d.Key("Enter");   // OK
      EXPECT_EQ(WarningText(), u"") << c.name;
      EXPECT_EQ(StoredTasks(), before) << c.name;
      EXPECT_EQ(Rows(), rows) << c.name;
      automation::Snapshot s = Screen();
      const automation::WindowInfo* dialog = c.keptOpen ? Dialog(s, c.keptOpen) : nullptr;
      if (c.keptOpen) {
        ASSERT_NE(dialog, nullptr) << c.name << ": the dialog closed";
        EXPECT_EQ(s.foreground, dialog->hwnd) << c.name;
      }
      if (c.kept) {
        EXPECT_EQ(s.FindChild(dialog->hwnd, c.editId)->text, c.kept) << c.name;
      }
    }
    // The store is free: the same change goes through, from the open dialog
    // if there is one.
    if (c.keptOpen)
      d.Key("Enter");
    else
      c.act();
    EXPECT_EQ(WarningText(), u"") << c.name;
    EXPECT_EQ(Screen().All(u"#32770").size(), 0u) << c.name;
    EXPECT_NE(StoredTasks(), before) << c.name;
  }
}

TEST_F(SaveFailureTest, WhileTheStoreWaitsForAnotherProgramTheWaitCursorShows) {
  setenv("TIVVEL_BUSY_TIMEOUT_MS", "60000", 1);   // the hold ends well before
  LONG oid = AddTask(u"Call the plumber");
  StartTivvel();
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(GetCursor(), wait);
  StoreHold hold(folder + "/pim.sqlite");
  ASSERT_TRUE(hold.Held());
  std::thread press([&] { d.Key("Space"); });
  bool shown = false;
  for (int tries = 0; tries < 2000 && !shown; ++tries) {
    shown = GetCursor() == wait;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(shown) << "no wait cursor while the store waits";
  EXPECT_FALSE(StoredTask(oid).fields.complete);
  hold.Release();
  press.join();
  // Saved once the hold ended; no box, no wait cursor left.
  EXPECT_TRUE(StoredTask(oid).fields.complete);
  EXPECT_NE(GetCursor(), wait);
  EXPECT_EQ(WarningText(), u"");
}

TEST_F(SaveFailureTest, ARefusedEditReopensTheEditorOnWhatWasTyped) {
  LONG oid = AddTask(u"Call the plumber");
  StartTivvel();
  auto editorText = [&](std::u16string_view text) {
    automation::Snapshot s = Screen();
    const automation::WindowInfo* editor = Dialog(s, u"Task");
    if (!editor) return false;
    for (const auto& w : s.windows)
      if (w.parent == editor->hwnd && w.className == u"EDIT" && w.text == text) return true;
    return false;
  };
  {
    StoreHold hold(folder + "/pim.sqlite");
    ASSERT_TRUE(hold.Held());
    // A new task is saved before the editor opens: refused, nothing is typed yet.
    d.Key("Insert");
    EXPECT_EQ(WarningText(), kRefusal);
    d.Key("Enter");
    EXPECT_EQ(Screen().All(u"#32770").size(), 0u);
    EXPECT_EQ(StoredTaskCount(), 1);

    d.Key("Enter");   // opens the selected task
    d.Type(u"Call the electrician");
    EXPECT_TRUE(d.Run([] { return tivvel::shell::PressOkButton(); }));
    d.WaitIdle();
    EXPECT_EQ(WarningText(), kRefusal);
    d.Key("Enter");
    EXPECT_TRUE(editorText(u"Call the electrician")) << "the editor did not come back with the text";
    EXPECT_EQ(StoredTask(oid).fields.subject, u"Call the plumber");
  }
  EXPECT_TRUE(d.Run([] { return tivvel::shell::PressOkButton(); }));
  d.WaitIdle();
  EXPECT_EQ(Screen().All(u"#32770").size(), 0u);
  EXPECT_EQ(StoredTask(oid).fields.subject, u"Call the electrician");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the electrician"}));
}
