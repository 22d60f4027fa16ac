/*
 * Builds the task form in two separate steps. EditorTemplate creates the controls without
 * positions, and LayoutEditor later moves them into rows measured from the dialog font and the
 * current client area. The two meet only through the control ids, so a new control needs both an
 * entry in the template and a place in a row. Layout keeps nothing between calls: each
 * LayoutEditor call measures everything again, which lets it follow a change of size.
 */
#include "pim/editor/task_editor_form.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include "gdi/dialog_font.h"
#include "gdi/text.h"

namespace pim::editor {

namespace {

constexpr int kMargin = 2;        // between the client edge and the rows
constexpr int kGap = 3;           // between rows, and between a label and its field
constexpr int kChoiceGap = 6;     // between radio buttons in a row
constexpr int kBoxSize = 13;      // a radio button's or check box's square
constexpr int kBoxTextGap = 4;    // from the square to the button's text
constexpr int kEditChrome = 6;    // an edit's border and text margins, top and bottom together
constexpr int kButtonPadding = 12;

// Indexed by id - kSubjectLabel, so the order must match the label ids in ControlId; DateRows also
// relies on "Due:" being at index 4.
constexpr std::u16string_view kLabels[] = {u"Subject:", u"Priority:", u"Status:",     u"Starts:",
                                           u"Due:",     u"Occurs:",   u"Categories:", u"Note:"};
constexpr std::u16string_view kPriorityTexts[] = {u"High", u"Normal", u"Low"};
constexpr std::u16string_view kOccursTexts[] = {u"Once", u"Daily", u"Weekly", u"Monthly", u"Yearly"};
constexpr std::u16string_view kCompletedText = u"Completed";
constexpr std::u16string_view kChooseText = u"...";
// Stands for any date when measuring, so that the field's width does not depend on its contents.
constexpr std::u16string_view kWidestDate = u"8888-88-88";

constexpr DWORD kLabelStyle = SS_LEFT | WS_GROUP;   // each label starts a group: radio groups end there
constexpr DWORD kLineStyle = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kRadioStyle = BS_AUTORADIOBUTTON | WS_TABSTOP;

// A cursor that moves down the form: each row method places its controls at y_ and then EndRow
// moves y_ below them. The order of the calls is therefore the order on screen, and one object
// serves one pass.
class Layout {
 public:
  explicit Layout(HWND dialog) : dialog_(dialog), font_(tivvel::gdi::DialogFont()) {
    GetClientRect(dialog, &client_);
    // Without a font a line counts as 13 pixels and Width gives 0, so edits become 19 high, check
    // rows 15, and the layout still yields usable rows.
    line_ = font_ ? font_->height() : kBoxSize;
    editHeight_ = line_ + kEditChrome;
    checkHeight_ = std::max(kBoxSize, line_) + 2;
    int labelWidth = 0;
    // The widest label sets one common left edge for the fields of all rows.
    for (std::u16string_view label : kLabels) labelWidth = std::max(labelWidth, Width(label));
    fieldLeft_ = kMargin + labelWidth + kGap;
    // Keeps FieldWidth at 1 or more even when the client area is narrower than the labels.
    right_ = std::max<int>(client_.right - kMargin, fieldLeft_ + 1);
    y_ = kMargin;
  }

  int Width(std::u16string_view text) const { return font_ ? tivvel::gdi::TextWidth(*font_, text) : 0; }
  int FieldWidth() const { return right_ - fieldLeft_; }
  int DateWidth() const { return Width(kWidestDate) + kEditChrome + 2 * kBoxTextGap; }

  void Place(WORD id, int x, int y, int width, int height) const {
    // An id with no control is skipped, and a width that came out zero or negative in a narrow
    // dialog is raised to 1.
    if (HWND control = GetDlgItem(dialog_, id)) MoveWindow(control, x, y, std::max(width, 1), height, TRUE);
  }
  void Label(WORD id, int x, int rowHeight) const {
    // Centres the line of text in the row: with a 13-pixel line in a 19-pixel edit row the label
    // starts 3 pixels lower. It ends kGap before the fields.
    Place(id, x, y_ + (rowHeight - line_) / 2, fieldLeft_ - kGap - x, line_);
  }
  void EndRow(int height) { y_ += height + kGap; }

  // A single-line edit of the given width (the field's whole width when 0).
  void EditRow(WORD label, WORD edit, int width = 0) {
    Label(label, kMargin, editHeight_);
    Place(edit, fieldLeft_, y_, width ? std::min(width, FieldWidth()) : FieldWidth(), editHeight_);
    EndRow(editHeight_);
  }

  // Radio buttons left to right, as many to a line as fit.
  void ChoiceRow(WORD label, std::span<const WORD> ids, std::span<const std::u16string_view> texts) {
    Label(label, kMargin, checkHeight_);
    int x = fieldLeft_, y = y_;
    for (size_t i = 0; i < ids.size(); ++i) {
      int width = kBoxSize + kBoxTextGap + Width(texts[i]) + 2;
      // The first test keeps a button that is too wide by itself on its line instead of leaving
      // that line empty. With fields from 100 to 200 and buttons 50 wide, the second would start
      // at 156 and end at 206, so it wraps to 100 on the next line.
      if (x > fieldLeft_ && x + width > right_) {
        x = fieldLeft_;
        y += checkHeight_;
      }
      Place(ids[i], x, y, std::min(width, FieldWidth()), checkHeight_);
      x += width + kChoiceGap;
    }
    // y is the top of the last line used, so wrapped lines count towards the height: two lines of
    // 15 give 30.
    EndRow(y + checkHeight_ - y_);
  }

  void TextRow(WORD label, WORD text) {
    Label(label, kMargin, checkHeight_);
    Place(text, fieldLeft_, y_ + (checkHeight_ - line_) / 2, FieldWidth(), line_);
    EndRow(checkHeight_);
  }

  void CheckRow(WORD label, WORD check) {
    Label(label, kMargin, checkHeight_);
    Place(check, fieldLeft_, y_, FieldWidth(), checkHeight_);
    EndRow(checkHeight_);
  }

  // Starts and Due: on one line when both fit, else one line each.
  void DateRows() {
    int dueLabelWidth = Width(kLabels[4]);
    // Two date fields, the "Due:" label and a gap on each side of it. With fields of 74 and a
    // label of 24 that is 178 pixels.
    int oneLine = 2 * DateWidth() + 2 * kGap + dueLabelWidth;
    if (oneLine > FieldWidth()) {
      EditRow(kStartLabel, kStartEdit, DateWidth());
      EditRow(kDueLabel, kDueEdit, DateWidth());
      return;
    }
    Label(kStartLabel, kMargin, editHeight_);
    Place(kStartEdit, fieldLeft_, y_, DateWidth(), editHeight_);
    int dueLabelLeft = fieldLeft_ + DateWidth() + kGap;
    Place(kDueLabel, dueLabelLeft, y_ + (editHeight_ - line_) / 2, dueLabelWidth, line_);
    Place(kDueEdit, dueLabelLeft + dueLabelWidth + kGap, y_, DateWidth(), editHeight_);
    EndRow(editHeight_);
  }

  void CategoriesRow() {
    // At least as wide as it is high, so the short "..." still gives a button that can be tapped.
    int buttonWidth = std::max(Width(kChooseText) + kButtonPadding, editHeight_);
    Label(kCategoriesLabel, kMargin, editHeight_);
    Place(kCategoriesEdit, fieldLeft_, y_, FieldWidth() - buttonWidth - kGap, editHeight_);
    Place(kChooseCategoriesButton, right_ - buttonWidth, y_, buttonWidth, editHeight_);
    EndRow(editHeight_);
  }

  // The note takes the height that is left, and at least one line.
  void NoteRow() {
    // Half of the edit's chrome brings the label level with the note's first line of text rather
    // than the middle of the field.
    Place(kNoteLabel, kMargin, y_ + kEditChrome / 2, fieldLeft_ - kGap - kMargin, line_);
    // In a very low client area the one-line minimum wins and the note runs past the bottom edge.
    // As the last row, it does not move y_.
    int height = std::max<int>(client_.bottom - kMargin - y_, editHeight_);
    Place(kNoteEdit, fieldLeft_, y_, FieldWidth(), height);
  }

 private:
  HWND dialog_;
  const tivvel::gdi::Font* font_;
  RECT client_{};
  int line_ = 0, editHeight_ = 0, checkHeight_ = 0;
  int fieldLeft_ = 0, right_ = 0, y_ = 0;
};

}  // namespace

DialogTemplateBuilder EditorTemplate() {
  DialogTemplateBuilder form(WS_POPUP | WS_CAPTION, u"Task");
  auto label = [&](WORD id) { form.Add(kStaticClass, kLabelStyle, id, kLabels[id - kSubjectLabel]); };
  // Pairs ids and texts by index, so texts must have at least as many entries as ids.
  auto radios = [&](std::span<const WORD> ids, std::span<const std::u16string_view> texts) {
    for (size_t i = 0; i < ids.size(); ++i) form.Add(kButtonClass, kRadioStyle, ids[i], texts[i]);
  };
  label(kSubjectLabel);
  form.Add(kEditClass, kLineStyle, kSubjectEdit, u"");
  label(kPriorityLabel);
  radios(kPriorityRadios, kPriorityTexts);
  label(kStatusLabel);
  form.Add(kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, kCompletedCheck, kCompletedText);
  label(kStartLabel);
  form.Add(kEditClass, kLineStyle, kStartEdit, u"");
  label(kDueLabel);
  form.Add(kEditClass, kLineStyle, kDueEdit, u"");
  label(kOccursLabel);
  radios(kOccursRadios, kOccursTexts);
  // Made alongside the recurrence buttons it replaces, so switching between them is a matter of
  // visibility, not of creating controls.
  form.Add(kStaticClass, SS_LEFT, kRuleText, kRuleNotice);
  label(kCategoriesLabel);
  form.Add(kEditClass, kLineStyle, kCategoriesEdit, u"");
  form.Add(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, kChooseCategoriesButton, kChooseText);
  label(kNoteLabel);
  // ES_WANTRETURN makes Enter start a new line in the note instead of pressing the dialog's
  // default button.
  form.Add(kEditClass, WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
           kNoteEdit, u"");
  return form;
}

void LayoutEditor(HWND dialog) {
  // The rows below must stay in this order, with the note last because it takes whatever height
  // remains.
  Layout rows(dialog);
  rows.EditRow(kSubjectLabel, kSubjectEdit);
  rows.ChoiceRow(kPriorityLabel, kPriorityRadios, kPriorityTexts);
  rows.CheckRow(kStatusLabel, kCompletedCheck);
  rows.DateRows();
  // Its own WS_VISIBLE: while the dialog is not shown yet, no child is visible.
  bool byRule = (GetWindowLongW(GetDlgItem(dialog, kRuleText), GWL_STYLE) & WS_VISIBLE) != 0;
  // Only the visible alternative is placed. Layout moves controls but does not show or hide them,
  // so after the rule text's visibility changes the form must be laid out again.
  if (byRule) rows.TextRow(kOccursLabel, kRuleText);
  else rows.ChoiceRow(kOccursLabel, kOccursRadios, kOccursTexts);
  rows.CategoriesRow();
  rows.NoteRow();
}

}  // namespace pim::editor
