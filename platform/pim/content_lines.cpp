#include "pim/content_lines.h"
#include <algorithm>
#include <cstring>

namespace pim {

std::string_view ContentLines::Physical(size_t* next) const {
  size_t end = std::min(text_.find('\n', start_), text_.size());
  std::string_view line = text_.substr(start_, end - start_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  *next = end + 1;
  return line;
}

bool ContentLines::Next(ContentLine* line) {
  bool begun = false;
  while (start_ < text_.size()) {
    size_t next;
    std::string_view physical = Physical(&next);
    bool continues = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    // A line that is not a continuation ends the one read so far, and is read next time.
    if (begun && !physical.empty() && !continues) break;
    ++number_;
    size_t at = start_;
    start_ = next;
    if (physical.empty()) continue;
    if (begun) {
      line->text.append(physical.substr(1));
    } else {
      *line = {number_, std::string(physical), at};
      begun = true;
    }
  }
  return begun;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Folded(std::string_view line) {
  constexpr size_t kMaxOctets = 75;
  std::string out;
  out.reserve(line.size() + line.size() / 50 + 2);
  size_t width = 0;
  for (size_t at = 0; at < line.size();) {
    size_t length = 1;   // a character: its lead byte and its continuation bytes
    while (at + length < line.size() && (static_cast<unsigned char>(line[at + length]) & 0xC0) == 0x80) ++length;
    if (width + length > kMaxOctets) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line.substr(at, length));
    width += length;
    at += length;
  }
  return out + "\r\n";
}

std::string EscapedText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == ';' || c == ',') out += '\\';
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::vector<std::string> TextList(std::string_view value) {
  std::vector<std::string> items(1);
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      char next = value[++i];
      items.back() += next == 'n' || next == 'N' ? '\n' : next;
    } else if (c == ',') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

std::string_view RawValue(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) return line.substr(i + 1);
  }
  return {};
}

namespace {

// Hands libical's parser its text as its own string reader does, one piece
// of at most size - 1 bytes, never past a line break, per call; but looks
// for the line break only within the piece. (icalproperty_new_from_string
// searches the whole rest of the line for every piece, which made a long
// line cost the square of its length.)
struct Source {
  std::string text;
  size_t at = 0;
};

char* NextPiece(char* out, size_t size, void* data) {
  auto* source = static_cast<Source*>(data);
  if (source->at >= source->text.size() || size < 2) return nullptr;
  const char* from = source->text.data() + source->at;
  size_t length = std::min(size - 1, source->text.size() - source->at);
  if (const void* newline = std::memchr(from, '\n', length)) length = static_cast<const char*>(newline) - from + 1;
  std::memcpy(out, from, length);
  out[length] = '\0';
  source->at += length;
  return out;
}

struct ParserFree {
  void operator()(icalparser* p) const { icalparser_free(p); }
};
struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

}  // namespace

Property ParseProperty(const std::string& line) {
  Source source;
  source.text.reserve(line.size() + 40);
  source.text.append("BEGIN:VCALENDAR\r\n").append(line).append("\r\nEND:VCALENDAR\r\n");
  std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
  if (!parser) return nullptr;
  icalparser_set_gen_data(parser.get(), &source);
  std::unique_ptr<icalcomponent, ComponentFree> calendar(icalparser_parse(parser.get(), NextPiece));
  if (!calendar || icalcomponent_count_errors(calendar.get()) > 0) return nullptr;
  icalproperty* property = icalcomponent_get_first_property(calendar.get(), ICAL_ANY_PROPERTY);
  if (!property || icalproperty_get_first_parameter(property, ICAL_XLICERRORTYPE_PARAMETER)) return nullptr;
  icalcomponent_remove_property(calendar.get(), property);
  return Property(property);
}

}  // namespace pim
