// The task editor's form: its controls, the template that makes them, and
// the layout that places them in whatever client area the dialog has.
//
// The template lists the controls in tab order, each field after its label;
// LayoutEditor (on WM_SIZE and once SHInitDialog has sized the dialog) puts
// them in rows of label and field, narrow fields side by side, the note
// taking the rest of the height.
#pragma once
#include "pim/editor/task_editor_template.h"
#include "windows.h"

namespace pim::editor {

enum ControlId : WORD {
  kSubjectEdit = 1001,
  kHighRadio,
  kNormalRadio,
  kLowRadio,
  kCompletedCheck,
  kStartEdit,
  kDueEdit,
  kOnceRadio,
  kDailyRadio,
  kWeeklyRadio,
  kMonthlyRadio,
  kYearlyRadio,
  kCategoriesEdit,
  kChooseCategoriesButton,
  kNoteEdit,
  // In place of the recurrence buttons, for a task that recurs by a rule
  // they cannot show; hidden otherwise.
  kRuleText,
  // The labels, in the same order.
  kSubjectLabel = 1051,
  kPriorityLabel,
  kStatusLabel,
  kStartLabel,
  kDueLabel,
  kOccursLabel,
  kCategoriesLabel,
  kNoteLabel,
};

// The priority buttons from high to low importance (olImportanceHigh first),
// and the recurrence buttons in OlRecurrenceType order after "Once".
inline constexpr WORD kPriorityRadios[] = {kHighRadio, kNormalRadio, kLowRadio};
inline constexpr WORD kOccursRadios[] = {kOnceRadio, kDailyRadio, kWeeklyRadio, kMonthlyRadio, kYearlyRadio};

// The editor's template, caption "Task": a WS_POPUP | WS_CAPTION dialog.
DialogTemplateBuilder EditorTemplate();

inline constexpr std::u16string_view kRuleNotice = u"Repeats by a rule the editor cannot change";

// Places every control inside the dialog's client area; the recurrence row
// holds the rule text instead of the buttons while that text is visible.
void LayoutEditor(HWND dialog);

}  // namespace pim::editor
