// The in-memory dialog template: a header, then DWORD-aligned items.
#include "pim/editor/task_editor_template.h"

#include <cstring>

namespace pim {

namespace {

constexpr WORD kDialogPointSize = 8;
constexpr std::u16string_view kDialogFace = u"System";

// Appends the bytes of a fixed part (DLGTEMPLATE, DLGITEMTEMPLATE): both are
// packed to 2 bytes and a whole number of words long.
template <class T>
void AppendWords(std::vector<WORD>& words, const T& part) {
  static_assert(sizeof(T) % sizeof(WORD) == 0);
  const size_t at = words.size();
  words.resize(at + sizeof(T) / sizeof(WORD));
  std::memcpy(&words[at], &part, sizeof(T));
}

}  // namespace

DialogTemplateBuilder::DialogTemplateBuilder(DWORD style, std::u16string_view caption) {
  DLGTEMPLATE header{};
  header.style = style | DS_SETFONT;
  AppendWords(words_, header);
  words_.push_back(0);   // no menu
  words_.push_back(0);   // the dialog class
  Text(caption);
  words_.push_back(kDialogPointSize);
  Text(kDialogFace);
}

void DialogTemplateBuilder::Add(WORD windowClass, DWORD style, WORD id, std::u16string_view text) {
  AlignToDword();
  DLGITEMTEMPLATE item{};
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.id = id;
  AppendWords(words_, item);
  words_.push_back(0xFFFF);   // the class by its ordinal
  words_.push_back(windowClass);
  Text(text);
  words_.push_back(0);   // no creation data

  // The item count sits in the header.
  DLGTEMPLATE header;
  std::memcpy(&header, words_.data(), sizeof header);
  ++header.cdit;
  std::memcpy(words_.data(), &header, sizeof header);
}

const DLGTEMPLATE* DialogTemplateBuilder::Template() const {
  // The vector's storage comes from operator new, aligned for any DWORD.
  return reinterpret_cast<const DLGTEMPLATE*>(words_.data());
}

void DialogTemplateBuilder::Text(std::u16string_view text) {
  words_.insert(words_.end(), text.begin(), text.end());
  words_.push_back(0);
}

void DialogTemplateBuilder::AlignToDword() {
  if (words_.size() % 2) words_.push_back(0);
}

}  // namespace pim
