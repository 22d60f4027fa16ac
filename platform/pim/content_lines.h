// The content lines of iCalendar text (RFC 5545 3.1) and its TEXT values
// (3.3.11). Everything here takes time linear in the length of the text, for
// lines of any length.
#pragma once
#include <libical/ical.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pim {

struct ContentLine {
  int number;         // the physical line it begins on, from 1
  std::string text;   // unfolded, without its line break
  size_t offset;      // where in the text it begins
};

// The content lines of text, unfolded, read one at a time so that they are
// never all held; empty lines are left out.
class ContentLines {
 public:
  explicit ContentLines(std::string_view text) : text_(text) {}
  // From a line begun earlier: offset where it begins in text, number its number.
  ContentLines(std::string_view text, size_t offset, int number) : text_(text), start_(offset), number_(number - 1) {}
  // The next content line into *line; false after the last.
  bool Next(ContentLine* line);

 private:
  // The physical line at start_ without its line break, and where the one after it begins.
  std::string_view Physical(size_t* next) const;

  std::string_view text_;
  size_t start_ = 0;
  int number_ = 0;   // of the physical lines read
};

// The lines of text that a store keeps (each ended by CRLF), each without
// its CRLF.
std::vector<std::string> LinesOf(const std::string& text);

// line as it is written: folded to at most 75 octets a physical line (never
// inside a UTF-8 sequence), each ended by CRLF.
std::string Folded(std::string_view line);

// A TEXT value with its backslashes, semicolons, commas and line breaks escaped.
std::string EscapedText(std::string_view text);

// A list of TEXT values (CATEGORIES:A,B\,C): split at unescaped commas, escapes undone.
std::vector<std::string> TextList(std::string_view value);

// The value of a content line: what follows its first colon that is not
// inside a quoted parameter value.
std::string_view RawValue(std::string_view line);

struct PropertyFree {
  void operator()(icalproperty* p) const { icalproperty_free(p); }
};
using Property = std::unique_ptr<icalproperty, PropertyFree>;

// One unfolded content line as a libical property; null when libical finds
// it malformed.
Property ParseProperty(const std::string& line);

}  // namespace pim
