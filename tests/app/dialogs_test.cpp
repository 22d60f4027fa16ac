// The dialogs as the user meets them.
#include <functional>

#include "app/app_fixture.h"
#include "user/screen.h"
#include "kernel/utf.h"
#include "shell/shell.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

std::vector<std::u16string> Items(const automation::WindowInfo& list) {
  std::vector<std::u16string> out;
  for (auto& i : list.items) out.push_back(i.text);
  return out;
}

}  // namespace

TEST_F(AppTest, CategoriesFilterModeListsEveryCategoryAndOneTapApplies) {
  AddTask(u"Call the plumber", olImportanceNormal, u"Home");
  AddTask(u"Write report", olImportanceNormal, u"Work, Home");
  AddTask(u"Buy milk");
  StartTivvel();
  d.Key("ctrl+c");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Categories");
  ASSERT_NE(dialog, nullptr);
  const automation::WindowInfo* list = s.FindChild(dialog->hwnd, 1001);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Items(*list), (std::vector<std::u16string>{u"- All categories -", u"- No category -", u"Home", u"Work"}));
  EXPECT_EQ(list->selected, 0);
  // The dialog covers the main window and one pixel beyond it.
  const automation::WindowInfo* main = s.FindText(u"TIVVEL", u"Tivvel");
  EXPECT_EQ(dialog->rect.left, -1);
  EXPECT_EQ(dialog->rect.right, main->rect.right + 1);
  // A tap below the last row applies nothing while the rows fit.
  int belowRows = list->rect.top + 2 + static_cast<int>(list->items.size()) * list->itemHeight + 10;
  d.Tap(list->rect.left + 20, belowRows);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr);
  // A tap on "Home" sets the filter.
  POINT home = d.Run([&] {
    RECT r{};
    SendMessageW(list->hwnd, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list->hwnd, &p);
    return p;
  });
  d.Tap(home);
  EXPECT_EQ(Dialog(Screen(), u"Categories"), nullptr);
  EXPECT_EQ(Panes()[0], u"Home");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the plumber", u"   Write report"}));
  // Opened again, the filter's row is preselected.
  d.Key("ctrl+c");
  s = Screen();
  EXPECT_EQ(s.FindChild(Dialog(s, u"Categories")->hwnd, 1001)->selected, 2);
  d.Key("Escape");
}

TEST_F(AppTest, CategoriesMoveModeReplacesTheTaskCategoriesAndKeepsTheRowWhenItLeaves) {
  AddTask(u"Alpha", olImportanceNormal, u"Home");
  LONG beta = AddTask(u"Beta", olImportanceNormal, u"Home, Work");
  AddTask(u"Gamma", olImportanceNormal, u"Home");
  StartTivvel();
  // Filter on Home, select Beta, move it to Work: it leaves the list and the
  // same row index stays selected.
  d.Key("Right");
  d.Key("Right");
  ASSERT_EQ(Panes()[0], u"Home");
  TapRow(1);
  d.Key("ctrl+m");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Categories");
  ASSERT_NE(dialog, nullptr);
  const automation::WindowInfo* list = s.FindChild(dialog->hwnd, 1001);
  EXPECT_EQ(Items(*list), (std::vector<std::u16string>{u"- No category -", u"Home", u"Work"}));
  EXPECT_EQ(list->selected, 1);   // the filter's category, not the task's
  d.Key("Down");
  d.Key("Enter");
  EXPECT_EQ(StoredTask(beta).fields.categories, u"Work");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Alpha", u"   Gamma"}));
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(AppTest, FilterOkClearAndCancel) {
  AddTask(u"Call the PLUMBER");
  AddTask(u"Write report");
  StartTivvel();
  d.Key("ctrl+f");
  d.Type(u"plumb");
  d.Key("Enter");
  EXPECT_EQ(Panes()[3], u"\"plumb\"");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the PLUMBER"}));
  // The box opens with the filter selected: typing replaces it. Cancel keeps it.
  d.Key("ctrl+f");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* edit = s.FindChild(Dialog(s, u"Filter by string")->hwnd, 1003);
  EXPECT_EQ(edit->text, u"plumb");
  EXPECT_EQ(edit->selection, std::make_pair(0, 5));
  d.Type(u"zzz");
  d.Key("Escape");
  EXPECT_EQ(Panes()[3], u"\"plumb\"");
  d.Key("ctrl+f");
  TapButton(u"Filter by string", u"&Clear");
  EXPECT_EQ(Panes()[3], u"no filter");
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(SelectedRow(), 0);
  // OK with the box emptied clears the filter as Clear does.
  d.Key("ctrl+f");
  d.Type(u"report");
  d.Key("Enter");
  ASSERT_EQ(Rows(), (std::vector<std::u16string>{u"   Write report"}));
  d.Key("ctrl+f");
  d.Key("Backspace");   // the whole text is selected
  d.Key("Enter");
  EXPECT_EQ(Panes()[3], u"no filter");
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(AppTest, RenameShowsALongSubjectWholeAndSavesItsFirst74Characters) {
  std::u16string eighty(80, u'a');
  for (int i = 0; i < 80; ++i) eighty[i] = static_cast<char16_t>(u'a' + i % 26);
  LONG oid = AddTask(eighty);
  StartTivvel();
  d.Key("ctrl+r");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Rename");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(s.FindChild(dialog->hwnd, 1004)->text, eighty);
  d.Key("Enter");
  EXPECT_EQ(StoredTask(oid).fields.subject, eighty.substr(0, 74));
}

TEST_F(AppTest, StatsShowsTheCountsOfTheLastRebuild) {
  store->InTransaction([&] {
    for (int i = 0; i < 1200; ++i) {
      pim::TaskFields f;
      f.subject = u"Task " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      f.importance = i % 3;
      f.categories = i % 2 ? u"Odd" : u"";
      LONG oid;
      store->CreateTask(f, &oid);
    }
    return S_OK;
  });
  StartTivvel();
  d.Key("ctrl+s");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Stats");
  ASSERT_NE(dialog, nullptr);
  auto value = [&](int id) { return s.FindChild(dialog->hwnd, id)->text; };
  EXPECT_EQ(value(1008), u"1200");
  EXPECT_EQ(value(1012), u"1200");
  EXPECT_EQ(value(1009), u"1000");
  EXPECT_EQ(value(1010), u"400");
  EXPECT_EQ(value(1011), u"1");
  d.Key("Enter");
  EXPECT_EQ(Dialog(Screen(), u"Stats"), nullptr);
}

TEST_F(AppTest, CategoriesRowsInBothModesAndTheTapBoundary) {
  LONG alpha = AddTask(u"Alpha");
  AddTask(u"Beta", olImportanceNormal, u"Home");
  StartTivvel();
  struct Case {
    const char* key;
    std::vector<std::u16string> rows;
    int selected;
  } cases[] = {
      {"ctrl+c", {u"- All categories -", u"- No category -", u"Home"}, 0},
      {"ctrl+m", {u"- No category -", u"Home"}, -1},   // the empty filter has no row here
  };
  for (const Case& c : cases) {
    d.Key(c.key);
    automation::Snapshot s = Screen();
    const automation::WindowInfo* dialog = Dialog(s, u"Categories");
    ASSERT_NE(dialog, nullptr) << c.key;
    const automation::WindowInfo* list = s.FindChild(dialog->hwnd, 1001);
    EXPECT_EQ(Items(*list), c.rows) << c.key;
    EXPECT_EQ(list->selected, c.selected) << c.key;
    d.Key("Escape");
  }
  // A tap one pixel below all the rows applies nothing; a tap exactly at
  // their height applies the selected row, although it hits no row.
  d.Key("ctrl+c");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* list = s.FindChild(Dialog(s, u"Categories")->hwnd, 1001);
  HWND listWindow = list->hwnd;
  int rowsHeight = static_cast<int>(list->items.size()) * list->itemHeight;
  auto tapAt = [&](int y) {
    POINT p = d.Run([&] {
      POINT q{20, y};
      ClientToScreen(listWindow, &q);
      return q;
    });
    d.Tap(p);
  };
  tapAt(rowsHeight + 1);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr);
  tapAt(rowsHeight);
  EXPECT_EQ(Dialog(Screen(), u"Categories"), nullptr);
  EXPECT_EQ(Panes()[0], u"all cat.");
  // Move mode opened with nothing selected: one tap on a row applies it.
  ASSERT_EQ(SelectedRow(), 0);   // Alpha
  d.Key("ctrl+m");
  s = Screen();
  list = s.FindChild(Dialog(s, u"Categories")->hwnd, 1001);
  listWindow = list->hwnd;
  ASSERT_EQ(list->selected, -1);
  tapAt(list->itemHeight + list->itemHeight / 2);
  EXPECT_EQ(Dialog(Screen(), u"Categories"), nullptr);
  EXPECT_EQ(StoredTask(alpha).fields.categories, u"Home");
}

// Categories and About take the shell's full-screen form with its ok button;
// the other four are small centred dialogs without it. Each gives the focus
// to its one list or edit box (About: to OK, its only control that takes it).
TEST_F(AppTest, OnlyTheFullScreenDialogsShowTheOkButton) {
  AddTask(u"Call the plumber");
  StartTivvel();
  HWND main = Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd;
  struct Case {
    std::function<void()> open;
    const char16_t* caption;
    bool fullScreen;
    int focus;   // the control that has the focus once it opened (0: not ours to say)
  } cases[] = {
      {[&] { d.Key("ctrl+c"); }, u"Categories", true, 1001},
      {[&] {
         d.Run([&] { PostMessageW(main, WM_COMMAND, 40003, 0); });
         d.WaitIdle();
       },
       u"About tivvel", true, IDOK},
      {[&] { d.Key("ctrl+f"); }, u"Filter by string", false, 1003},
      {[&] { d.Key("ctrl+r"); }, u"Rename", false, 1004},
      {[&] { d.Type(u"x"); }, u"Quick Insert", false, 1012},
      {[&] { d.Key("ctrl+s"); }, u"Stats", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tivvel::kernel::ToUtf8(c.caption));
    c.open();
    automation::Snapshot s = Screen();
    const automation::WindowInfo* dialog = Dialog(s, c.caption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rect.right - dialog->rect.left >= 240, c.fullScreen);
    if (c.focus) {
      ASSERT_NE(s.FindChild(dialog->hwnd, c.focus), nullptr);
      EXPECT_EQ(s.focus, s.FindChild(dialog->hwnd, c.focus)->hwnd);
    }
    EXPECT_EQ(d.Run([] { return tivvel::shell::PressOkButton(); }), c.fullScreen);
    d.WaitIdle();
    if (!c.fullScreen) d.Key("Escape");
    EXPECT_EQ(Dialog(Screen(), c.caption), nullptr);
  }
  // The ok of the Categories dialog applied its preselected row.
  EXPECT_EQ(Panes()[0], u"all cat.");
  EXPECT_EQ(StoredTaskCount(), 1);
}

// With more categories than the list shows, its scroll bar scrolls without
// applying anything, every row can be brought into view inside the dialog,
// and a tap on a row scrolled into view applies that row.
TEST_F(AppTest, CategoriesScrollBarScrollsAndEveryRowFitsInTheDialog) {
  for (int i = 1; i <= 24; ++i) {
    std::u16string name = u"Cat" + std::u16string(i < 10 ? u"0" : u"") + kernel::FromUtf8(std::to_string(i));
    AddTask(u"Task " + name, olImportanceNormal, name);
  }
  StartTivvel();
  d.Key("ctrl+c");
  automation::Snapshot s = Screen();
  const automation::WindowInfo* dialog = Dialog(s, u"Categories");
  ASSERT_NE(dialog, nullptr);
  HWND dialogWindow = dialog->hwnd;
  HWND list = s.FindChild(dialogWindow, 1001)->hwnd;
  ASSERT_EQ(s.FindChild(dialogWindow, 1001)->items.size(), 26u);
  struct Geometry {
    RECT dialogClient, listClient, bar;   // screen coordinates
    int top;
  };
  auto geometry = [&] {
    return d.Run([&] {
      auto onScreen = [](HWND h, RECT r) {
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        OffsetRect(&r, origin.x, origin.y);
        return r;
      };
      RECT dc{}, lc{};
      GetClientRect(dialogWindow, &dc);
      GetClientRect(list, &lc);
      Geometry g{onScreen(dialogWindow, dc), onScreen(list, lc), {}, 0};
      g.bar = RECT{g.listClient.right, g.listClient.top, g.listClient.right + 13, g.listClient.bottom};
      g.top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
      return g;
    });
  };
  Geometry g = geometry();
  // The list, its scroll bar included, lies inside the dialog and above the
  // menu bar.
  EXPECT_LE(g.listClient.bottom, g.dialogClient.bottom);
  EXPECT_LE(g.bar.right, g.dialogClient.right);
  EXPECT_LE(g.listClient.bottom, 320 - user::kMenuBarHeight);
  ASSERT_EQ(g.top, 0);
  int barX = (g.bar.left + g.bar.right) / 2;

  // The down arrow steps one row, the up arrow one back, the lower track
  // pages down, the thumb dragged to the end shows the last rows: the
  // dialog stays open throughout.
  d.Tap(barX, g.bar.bottom - 5);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr) << "down arrow";
  EXPECT_EQ(geometry().top, 1);
  d.Tap(barX, g.bar.top + 5);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr) << "up arrow";
  EXPECT_EQ(geometry().top, 0);
  d.Tap(barX, g.bar.bottom - 13 - 3);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr) << "lower track";
  EXPECT_GT(geometry().top, 1);
  d.Key("Home");
  d.Drag(barX, g.bar.top + 13 + 2, barX, g.bar.bottom);
  ASSERT_NE(Dialog(Screen(), u"Categories"), nullptr) << "thumb";
  int dragged = geometry().top;
  EXPECT_GT(dragged, 0);

  // End selects the last row and shows it inside the list.
  d.Key("End");
  s = Screen();
  ASSERT_EQ(s.FindChild(dialogWindow, 1001)->selected, 25);
  RECT last = d.Run([&] {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, 25, reinterpret_cast<LPARAM>(&r));
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return r;
  });
  g = geometry();
  EXPECT_EQ(g.top, dragged);   // the thumb had reached the end
  EXPECT_GE(last.top, g.listClient.top);
  EXPECT_LE(last.bottom, g.listClient.bottom);

  // A tap on that row applies it.
  d.Tap(last.left + 20, (last.top + last.bottom) / 2);
  EXPECT_EQ(Dialog(Screen(), u"Categories"), nullptr);
  EXPECT_EQ(Panes()[0], u"Cat24");
}

namespace {

const automation::WindowInfo* ProgramMenuBar(const automation::Snapshot& s) {
  for (auto& w : s.windows)
    if (w.kind == automation::WindowInfo::Kind::MenuBar && w.className != u"HHTaskBar" && !w.buttons.empty()) return &w;
  return nullptr;
}

POINT Middle(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int VisibleDialogs(const automation::Snapshot& s) {
  int n = 0;
  for (const automation::WindowInfo* w : s.All(u"#32770")) n += w->visible;
  return n;
}

}  // namespace

// While a dialog is open the menu bar takes no taps: its buttons and Tools
// menu act on the main window, which waits for the dialog. Once the dialog
// is gone the bar works again.
TEST_F(AppTest, AnOpenDialogDisablesTheMenuBar) {
  AddTask(u"Call the plumber");
  StartTivvel();
  HWND main = Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd;
  struct Case {
    std::function<void()> open;
    const char16_t* caption;
  } cases[] = {
      {[&] { d.Key("ctrl+r"); }, u"Rename"},
      {[&] { d.Key("ctrl+f"); }, u"Filter by string"},
      {[&] { d.Key("ctrl+s"); }, u"Stats"},
      {[&] { d.Type(u"buy milk"); }, u"Quick Insert"},
      {[&] { d.Key("ctrl+c"); }, u"Categories"},
      {[&] {
         d.Run([&] { PostMessageW(main, WM_COMMAND, 40003, 0); });
         d.WaitIdle();
       },
       u"About tivvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tivvel::kernel::ToUtf8(c.caption));
    c.open();
    automation::Snapshot s = Screen();
    const automation::WindowInfo* dialog = Dialog(s, c.caption);
    ASSERT_NE(dialog, nullptr);
    const HWND dialogWindow = dialog->hwnd;   // s is read again below
    const automation::WindowInfo* bar = ProgramMenuBar(s);
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->enabled);
    const RECT tools = bar->buttons[0].rect, remove = bar->buttons[3].rect;
    d.Tap(Middle(remove));   // Delete would ask first
    d.Tap(Middle(tools));    // Tools would open its menu, with Exit
    s = Screen();
    EXPECT_EQ(VisibleDialogs(s), 1);
    EXPECT_EQ(s.All(u"#32768").size(), 0u);
    EXPECT_EQ(s.foreground, dialogWindow);
    EXPECT_EQ(StoredTaskCount(), 1);
    d.Key("Escape");
    ASSERT_EQ(Dialog(Screen(), c.caption), nullptr);
    EXPECT_TRUE(ProgramMenuBar(Screen())->enabled);
  }
  // The bar works again: Delete asks about the selected task.
  d.Tap(Middle(ProgramMenuBar(Screen())->buttons[3].rect));
  EXPECT_NE(Dialog(Screen(), u"Call the plumber"), nullptr);
  TapButton(u"Call the plumber", u"Yes");
  EXPECT_EQ(StoredTaskCount(), 0);
}

namespace {

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string Text(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "]";
}

// What of a dialog the user sees: its client area on the screen, less its
// scroll bars; and the bars.
struct DialogView {
  RECT view{};
  const automation::WindowInfo* vertical = nullptr;
  const automation::WindowInfo* horizontal = nullptr;
};

}  // namespace

class DialogFitTest : public AppTest {
 protected:
  DialogView ViewOf(const automation::Snapshot& s, const automation::WindowInfo& dialog) {
    DialogView v;
    HWND hwnd = dialog.hwnd;
    v.view = d.Run([&] {
      RECT r{};
      GetClientRect(hwnd, &r);
      POINT origin{0, 0};
      ClientToScreen(hwnd, &origin);
      OffsetRect(&r, origin.x, origin.y);
      return r;
    });
    RECT screen{0, 0, s.screen.cx, s.screen.cy};
    IntersectRect(&v.view, &v.view, &screen);
    for (const auto& w : s.windows) {
      if (w.parent != hwnd || w.className != u"SCROLLBAR" || !w.visible) continue;
      const bool vertical = w.style & SBS_VERT;
      (vertical ? v.vertical : v.horizontal) = &w;
      if (vertical) v.view.right = std::min(v.view.right, w.rect.left);
      else v.view.bottom = std::min(v.view.bottom, w.rect.top);
    }
    return v;
  }

  // Taps the dialog's bars' arrows until a corner of its control id is in
  // view: the top-left one, or with trailing the bottom-right one, as much
  // of the control as half the view holds. False when the bars cannot
  // bring it there. Both corners shown, all of the control has been seen.
  bool ScrollToShow(std::u16string_view caption, int id, bool trailing = false) {
    for (int tap = 0; tap < 200; ++tap) {
      automation::Snapshot s = Screen();
      const automation::WindowInfo* dialog = Dialog(s, caption);
      if (!dialog) return false;
      const automation::WindowInfo* control = s.FindChild(dialog->hwnd, id);
      if (!control) return false;
      DialogView v = ViewOf(s, *dialog);
      RECT r = control->rect;
      const LONG viewW = v.view.right - v.view.left, viewH = v.view.bottom - v.view.top;
      const LONG w = std::min(r.right - r.left, viewW / 2), h = std::min(r.bottom - r.top, viewH / 2);
      if (trailing) r = RECT{r.right - w, r.bottom - h, r.right, r.bottom};
      else r = RECT{r.left, r.top, r.left + w, r.top + h};
      if (Inside(r, v.view)) return true;
      if (r.bottom > v.view.bottom && v.vertical) d.Tap(v.vertical->rect.left + 6, v.vertical->rect.bottom - 6);
      else if (r.top < v.view.top && v.vertical) d.Tap(v.vertical->rect.left + 6, v.vertical->rect.top + 6);
      else if (r.right > v.view.right && v.horizontal) d.Tap(v.horizontal->rect.right - 6, v.horizontal->rect.top + 6);
      else if (r.left < v.view.left && v.horizontal) d.Tap(v.horizontal->rect.left + 6, v.horizontal->rect.top + 6);
      else {
        ADD_FAILURE() << "control " << id << " at " << Text(r) << " cannot be brought into " << Text(v.view);
        return false;
      }
    }
    ADD_FAILURE() << "control " << id << " stays out of view";
    return false;
  }
};

// At every screen size a dialog lies on the screen, below the taskbar, and
// each of its controls can be brought into view whole with its scroll bars;
// then its own button closes it.
TEST_F(DialogFitTest, EveryDialogFitsTheScreenOrScrollsToShowAllOfIt) {
  AddTask(u"Call the plumber", olImportanceNormal, u"Home");
  StartTivvel();
  HWND main = Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd;
  struct Case {
    std::function<void()> open;
    const char16_t* caption;
    int close;   // the button that closes it
  } dialogs[] = {
      {[&] { d.Key("ctrl+f"); }, u"Filter by string", IDCANCEL},
      {[&] { d.Key("ctrl+r"); }, u"Rename", IDCANCEL},
      {[&] { d.Type(u"x"); }, u"Quick Insert", IDCANCEL},
      {[&] { d.Key("ctrl+s"); }, u"Stats", IDOK},
      {[&] {
         d.Run([&] { PostMessageW(main, WM_COMMAND, 40003, 0); });
         d.WaitIdle();
       },
       u"About tivvel", IDOK},
  };
  for (SIZE screen : {SIZE{240, 320}, SIZE{320, 240}, SIZE{160, 160}, SIZE{120, 120}, SIZE{120, 160}}) {
    d.Run([&] { user::SetScreenSize(screen); });
    for (const Case& c : dialogs) {
      SCOPED_TRACE(std::to_string(screen.cx) + "x" + std::to_string(screen.cy) + " " +
                   tivvel::kernel::ToUtf8(c.caption));
      c.open();
      automation::Snapshot s = Screen();
      const automation::WindowInfo* dialog = Dialog(s, c.caption);
      ASSERT_NE(dialog, nullptr);
      // Only its border may lie off the screen; its caption is below the taskbar.
      EXPECT_TRUE(Inside(dialog->rect, RECT{-1, user::kTaskbarHeight, screen.cx + 1, screen.cy + 1}))
          << Text(dialog->rect);
      std::vector<int> ids;
      for (const auto& w : s.windows)
        if (w.parent == dialog->hwnd && w.className != u"SCROLLBAR" && w.id != IDC_STATIC) ids.push_back(w.id);
      for (int id : ids)
        for (bool trailing : {false, true}) EXPECT_TRUE(ScrollToShow(c.caption, id, trailing)) << "control " << id;
      // The close button, tapped where it shows.
      ASSERT_TRUE(ScrollToShow(c.caption, c.close));
      s = Screen();
      const automation::WindowInfo* shown = Dialog(s, c.caption);
      RECT button = s.FindChild(shown->hwnd, c.close)->rect;
      const RECT view = ViewOf(s, *shown).view;
      IntersectRect(&button, &button, &view);
      d.Tap((button.left + button.right) / 2, (button.top + button.bottom) / 2);
      ASSERT_EQ(Dialog(Screen(), c.caption), nullptr);
    }
  }
  EXPECT_EQ(StoredTaskCount(), 1);
}

// The bar's thumb drags, and the dialog keys bring the control they move to
// into view: About on a landscape screen, whose OK starts below it.
TEST_F(DialogFitTest, TheThumbDragsAndTheFocusComesIntoView) {
  StartTivvel();
  d.Run([] { user::SetScreenSize(SIZE{320, 240}); });
  HWND main = Screen().FindText(u"TIVVEL", u"Tivvel")->hwnd;
  auto openAbout = [&] {
    d.Run([&] { PostMessageW(main, WM_COMMAND, 40003, 0); });
    d.WaitIdle();
  };
  auto okShown = [&] {
    automation::Snapshot s = Screen();
    const automation::WindowInfo* about = Dialog(s, u"About tivvel");
    return Inside(s.FindChild(about->hwnd, IDOK)->rect, ViewOf(s, *about).view);
  };
  openAbout();
  ASSERT_FALSE(okShown());
  automation::Snapshot s = Screen();
  DialogView v = ViewOf(s, *Dialog(s, u"About tivvel"));
  ASSERT_NE(v.vertical, nullptr);
  EXPECT_EQ(v.horizontal, nullptr);
  // From just below the up arrow (the thumb's top at the start) to the bottom.
  const RECT bar = v.vertical->rect;
  d.Drag(bar.left + 6, bar.top + (bar.right - bar.left) + 2, bar.left + 6, bar.bottom - 1);
  EXPECT_TRUE(okShown());
  d.Key("Escape");
  openAbout();
  ASSERT_FALSE(okShown());
  d.Key("Tab");   // OK, its only tab stop, keeps the focus and comes into view
  EXPECT_TRUE(okShown());
  d.Key("Escape");
}

// A change of screen size takes the dialogs with it: the full-screen ones
// follow the screen as the main window does, a centred one is centred again.
TEST_F(DialogFitTest, DialogsFollowTheScreenWhenItTurns) {
  AddTask(u"Call the plumber", olImportanceNormal, u"Home");
  StartTivvel();
  d.Key("ctrl+c");
  struct Turn {
    SIZE screen;
    RECT categories;   // over the main window, one pixel beyond it on the left, right and bottom
  } turns[] = {{{320, 240}, {-1, 26, 321, 215}}, {{240, 320}, {-1, 26, 241, 295}}};
  for (const Turn& t : turns) {
    d.Run([&] { user::SetScreenSize(t.screen); });
    automation::Snapshot s = Screen();
    const automation::WindowInfo* categories = Dialog(s, u"Categories");
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(Text(categories->rect), Text(t.categories));
    const RECT main = s.FindText(u"TIVVEL", u"Tivvel")->rect;
    EXPECT_EQ(Text(categories->rect), Text(RECT{main.left - 1, main.top, main.right + 1, main.bottom + 1}));
  }
  d.Key("Escape");
  d.Key("ctrl+s");
  for (SIZE screen : {SIZE{320, 240}, SIZE{480, 640}}) {
    d.Run([&] { user::SetScreenSize(screen); });
    automation::Snapshot s = Screen();
    const RECT stats = Dialog(s, u"Stats")->rect;
    EXPECT_LE(std::abs((stats.left + stats.right) / 2 - screen.cx / 2), 1) << Text(stats);
    EXPECT_LE(std::abs((stats.top + stats.bottom) / 2 - (user::kTaskbarHeight + screen.cy) / 2), 1) << Text(stats);
  }
  d.Key("Escape");
}
