// The task editor's dialog procedure: the fields shown in the form, read
// back and checked on ok, and the category chooser behind its button.
#include "pim/editor/task_editor.h"

#include <iterator>
#include <string>
#include "aygshell.h"
#include "pim/editor/task_editor_categories.h"
#include "pim/editor/task_editor_dates.h"
#include "pim/editor/task_editor_form.h"

namespace pim {

namespace {

using namespace editor;

// The recurrence each of kOccursRadios stands for.
constexpr LONG kOccursValues[] = {olRecursNone, olRecursDaily, olRecursWeekly, olRecursMonthly, olRecursYearly};
static_assert(std::size(kOccursValues) == std::size(kOccursRadios));

struct Editing {
  Store* store;
  TaskFields* fields;
  // The dates as shown: a field left as it was keeps the stored value.
  std::u16string shownStart, shownDue;
  WNDPROC noteProc = nullptr;
};

Editing* EditingOf(HWND dialog) { return reinterpret_cast<Editing*>(GetWindowLongW(dialog, DWL_USER)); }

std::u16string TextOf(HWND dialog, WORD id) {
  HWND control = GetDlgItem(dialog, id);
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void SetText(HWND dialog, WORD id, const std::u16string& text) { SetDlgItemTextW(dialog, id, text.c_str()); }

bool Checked(HWND dialog, WORD id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void Check(HWND dialog, WORD id, bool on) {
  SendDlgItemMessageW(dialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The note takes Enter for its line breaks, but leaves Tab and Escape to the
// dialog, so that the keyboard can still leave it and cancel.
LRESULT CALLBACK NoteProc(HWND note, UINT message, WPARAM wParam, LPARAM lParam) {
  Editing* editing = EditingOf(GetParent(note));
  if (!editing || !editing->noteProc) return DefWindowProcW(note, message, wParam, lParam);
  LRESULT result = CallWindowProcW(editing->noteProc, note, message, wParam, lParam);
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_TAB || msg->wParam == VK_ESCAPE))
      result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
  }
  return result;
}

void ShowFields(HWND dialog, Editing& editing) {
  const TaskFields& fields = *editing.fields;
  SetText(dialog, kSubjectEdit, fields.subject);
  for (LONG importance = olImportanceLow; importance <= olImportanceHigh; ++importance)
    Check(dialog, kPriorityRadios[olImportanceHigh - importance], fields.importance == importance);
  Check(dialog, kCompletedCheck, fields.complete);
  editing.shownStart = FormatDay(fields.start);
  editing.shownDue = FormatDay(fields.due);
  SetText(dialog, kStartEdit, editing.shownStart);
  SetText(dialog, kDueEdit, editing.shownDue);
  // A rule the buttons cannot show is left as it is, with none of them
  // checked, and the editor says so in their place.
  bool byRule = !fields.rule.empty();
  for (size_t i = 0; i < std::size(kOccursRadios); ++i) {
    Check(dialog, kOccursRadios[i], !byRule && fields.recurrence == kOccursValues[i]);
    ShowWindow(GetDlgItem(dialog, kOccursRadios[i]), byRule ? SW_HIDE : SW_SHOW);
    EnableWindow(GetDlgItem(dialog, kOccursRadios[i]), !byRule);
  }
  ShowWindow(GetDlgItem(dialog, kRuleText), byRule ? SW_SHOW : SW_HIDE);
  SetText(dialog, kCategoriesEdit, fields.categories);
  SetText(dialog, kNoteEdit, fields.note);
}

// Puts the focus in a field with its whole text selected, as Tab would.
void FocusField(HWND dialog, WORD id) {
  HWND field = GetDlgItem(dialog, id);
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
}

// Reads a date field into *day; false (after telling the user, with the
// focus back in the field) when its text is no date.
bool ReadDate(HWND dialog, WORD id, std::u16string_view name, const std::u16string& shown, DATE stored,
              DATE* day) {
  std::u16string text = TextOf(dialog, id);
  if (text == shown) {
    *day = stored;
    return true;
  }
  if (auto typed = ParseDay(text)) {
    *day = *typed;
    return true;
  }
  std::u16string message(name);
  message += u": type the date as YYYY-MM-DD (for example 2026-03-15), a day from 0100-01-01 to 4500-12-31, "
             u"or leave it empty for no date.";
  MessageBoxW(dialog, message.c_str(), u"Invalid date", MB_OK | MB_ICONEXCLAMATION);
  FocusField(dialog, id);
  return false;
}

// Copies the form into the fields; false, changing nothing, when a date is
// not valid. A radio group with no button checked keeps the stored value
// (the recurrence of a task with a rule, its buttons hidden).
bool SaveFields(HWND dialog, Editing& editing) {
  TaskFields edited = *editing.fields;
  if (!ReadDate(dialog, kStartEdit, u"Starts", editing.shownStart, edited.start, &edited.start) ||
      !ReadDate(dialog, kDueEdit, u"Due", editing.shownDue, edited.due, &edited.due))
    return false;
  edited.subject = TextOf(dialog, kSubjectEdit);
  for (LONG importance = olImportanceLow; importance <= olImportanceHigh; ++importance)
    if (Checked(dialog, kPriorityRadios[olImportanceHigh - importance])) edited.importance = importance;
  edited.complete = Checked(dialog, kCompletedCheck);
  for (size_t i = 0; i < std::size(kOccursRadios); ++i)
    if (Checked(dialog, kOccursRadios[i])) edited.recurrence = kOccursValues[i];
  edited.categories = TextOf(dialog, kCategoriesEdit);
  edited.note = TextOf(dialog, kNoteEdit);
  *editing.fields = std::move(edited);
  return true;
}

void ChooseCategories(HWND dialog, Editing& editing) {
  std::vector<std::u16string> names;
  if (FAILED(UsedCategories(*editing.store, &names))) {
    MessageBoxW(dialog, u"The categories in use could not be read from the store.", u"Categories",
                MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (names.empty()) {
    MessageBoxW(dialog, u"No task has a category yet. Type names in Categories, separated by commas.",
                u"Categories", MB_OK | MB_ICONINFORMATION);
  } else if (auto name = ChooseCategory(dialog, names)) {
    SetText(dialog, kCategoriesEdit, WithCategory(TextOf(dialog, kCategoriesEdit), *name));
  }
  HWND field = GetDlgItem(dialog, kCategoriesEdit);
  SetFocus(field);
  int end = GetWindowTextLengthW(field);
  SendMessageW(field, EM_SETSEL, end, end);
}

void StartEditing(HWND dialog, Editing& editing) {
  SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(&editing));
  SHINITDLGINFO info{SHIDIM_FLAGS, dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&info);
  SHSipPreference(dialog, SIP_UP);
  if (HWND note = GetDlgItem(dialog, kNoteEdit)) {
    LONG_PTR previous = SetWindowLongW(note, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(NoteProc));
    editing.noteProc = reinterpret_cast<WNDPROC>(previous);
  }
  ShowFields(dialog, editing);   // first: it shows the recurrence row the layout places
  LayoutEditor(dialog);
  FocusField(dialog, kSubjectEdit);
}

INT_PTR CALLBACK TaskEditorDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    StartEditing(dialog, *reinterpret_cast<Editing*>(lParam));
    return FALSE;   // the focus is in Subject already
  }
  Editing* editing = EditingOf(dialog);
  if (!editing) return FALSE;
  switch (message) {
    case WM_SIZE:
      LayoutEditor(dialog);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (SaveFields(dialog, *editing)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case kChooseCategoriesButton:
          if (HIWORD(wParam) != BN_CLICKED) return FALSE;
          ChooseCategories(dialog, *editing);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

}  // namespace pim

bool EditTask(HWND owner, pim::Store& store, pim::TaskFields& fields) {
  pim::TaskFields edited = fields;
  pim::Editing editing{&store, &edited, {}, {}, nullptr};
  pim::DialogTemplateBuilder form = pim::editor::EditorTemplate();
  INT_PTR result = DialogBoxIndirectParamW(nullptr, form.Template(), owner, pim::TaskEditorDialog,
                                           reinterpret_cast<LPARAM>(&editing));
  if (result != IDOK) return false;
  fields = std::move(edited);
  return true;
}
