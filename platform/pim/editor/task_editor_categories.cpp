/*
 * Turns the comma-separated category text of tasks into single names and back. ForEachEntry is the
 * one place that splits a list, so collecting the used names and testing whether a name is already
 * present agree on what an entry is. ChooseCategory runs a modal dialog whose only control is a
 * list box; its procedure reaches the caller's names and the result through a Chooser on
 * ChooseCategory's stack.
 */
#include "pim/editor/task_editor_categories.h"

#include <algorithm>
#include "aygshell.h"
#include "pim/collation.h"
#include "pim/editor/task_editor_template.h"

namespace pim {

namespace {

std::u16string_view WithoutBlanks(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

// Calls visit with every non-empty entry of a comma-separated list.
template <class Visit>
void ForEachEntry(std::u16string_view list, Visit visit) {
  // For "Home, Work" the first pass visits "Home" and leaves " Work"; the second finds no comma,
  // takes the whole rest, trims it and visits "Work".
  while (true) {
    size_t comma = list.find(u',');
    std::u16string_view entry = WithoutBlanks(list.substr(0, comma));
    if (!entry.empty()) visit(entry);
    // This must come before the removal below: npos + 1 wraps to 0, so nothing would be removed
    // and the loop would not end.
    if (comma == std::u16string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// Shared between ChooseCategory and the dialog procedure. names is borrowed and must outlive the
// dialog; chosen stays empty unless a row is picked.
struct Chooser {
  const std::vector<std::u16string>* names;
  std::optional<std::u16string> chosen;
};

void FitList(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  if (HWND list = GetDlgItem(dialog, kCategoryListId)) MoveWindow(list, 0, 0, client.right, client.bottom, TRUE);
}

void Choose(HWND dialog, Chooser& chooser) {
  // The row serves directly as an index into names because the list box is made without LBS_SORT
  // and so keeps the order of insertion. With no selection the result is LB_ERR, which is
  // negative.
  LRESULT row = SendDlgItemMessageW(dialog, kCategoryListId, LB_GETCURSEL, 0, 0);
  // An empty list has no row to choose: ok then closes it like a cancel.
  if (row >= 0 && static_cast<size_t>(row) < chooser.names->size()) chooser.chosen = (*chooser.names)[row];
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK ChooserDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* chooser = reinterpret_cast<Chooser*>(GetWindowLongW(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // Kept in the dialog's own data so that later messages find the chooser; until then the
      // value read above is null.
      SetWindowLongW(dialog, DWL_USER, lParam);
      chooser = reinterpret_cast<Chooser*>(lParam);
      SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
      SHInitDialog(&info);
      // Only after SHInitDialog does the client area have its full-screen size; the template gives
      // the list none.
      FitList(dialog);
      for (const std::u16string& name : *chooser->names)
        SendDlgItemMessageW(dialog, kCategoryListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      SendDlgItemMessageW(dialog, kCategoryListId, LB_SETCURSEL, 0, 0);
      return TRUE;   // the focus goes to the list
    }
    case WM_SIZE:
      FitList(dialog);
      return FALSE;
    case WM_COMMAND:
      if (!chooser) return FALSE;
      if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kCategoryListId && HIWORD(wParam) == LBN_DBLCLK)) {
        Choose(dialog, *chooser);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

HRESULT UsedCategories(Store& store, std::vector<std::u16string>* names) {
  names->clear();
  HRESULT hr = store.ForEachTask([&](const Store::TaskView& task) {
    ForEachEntry(task.categories, [&](std::u16string_view name) { names->emplace_back(name); });
  });
  // CompareText can call two different names equal, such as ones differing only in case. The
  // second comparison by code unit puts identical names side by side, which std::unique needs to
  // drop every repeat.
  std::sort(names->begin(), names->end(), [](const std::u16string& a, const std::u16string& b) {
    int order = CompareText(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  names->erase(std::unique(names->begin(), names->end()), names->end());
  // A failure of the walk is reported only here, so the names gathered before it are still sorted
  // and free of repeats.
  return hr;
}

std::u16string WithCategory(std::u16string_view list, std::u16string_view name) {
  name = WithoutBlanks(name);
  // A blank name counts as present, so the list comes back untouched.
  bool present = name.empty();
  ForEachEntry(list, [&](std::u16string_view entry) { present = present || entry == name; });
  if (present) return std::u16string(list);
  // Keep what was typed, without a dangling separator at its end.
  std::u16string_view kept = list;
  while (!kept.empty() && (kept.back() == u' ' || kept.back() == u',')) kept.remove_suffix(1);
  // "Home, " with "Work" is cut to "Home" and becomes "Home, Work"; a list of only blanks and
  // commas is cut to nothing and gives just "Work".
  std::u16string result(kept);
  if (!result.empty()) result += u", ";
  result += name;
  return result;
}

std::optional<std::u16string> ChooseCategory(HWND owner, const std::vector<std::u16string>& names) {
  DialogTemplateBuilder form(WS_POPUP | WS_CAPTION, u"Categories");
  form.Add(kListBoxClass, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
           kCategoryListId, u"");
  Chooser chooser{&names, std::nullopt};
  INT_PTR result = DialogBoxIndirectParamW(nullptr, form.Template(), owner, ChooserDialog,
                                           reinterpret_cast<LPARAM>(&chooser));
  // Covers both a cancel and a dialog that could not be made, since neither returns IDOK.
  if (result != IDOK) return std::nullopt;
  return chooser.chosen;
}

}  // namespace pim
