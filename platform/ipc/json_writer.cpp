/*
 * Builds JSON text by appending to one string, and writes a parsed Value back out through the same
 * calls. BeforeValue runs ahead of keys and values and places the commas from hasItems_, whose
 * last entry belongs to the innermost open container. Nesting is not checked, so callers must pair
 * each Begin with its End and give a key before each value in an object.
 */
#include <cstdio>

#include "ipc/json.h"
#include "kernel/utf.h"

namespace tivvel::ipc::json {
namespace {

void AppendEscape(std::string& out, char16_t unit) {
  // Six characters and the terminating null take 7 bytes, as a char16_t needs at most four hex
  // digits.
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
  out += buffer;
}


}  // namespace

void Writer::BeforeValue() {
  // The key has already placed the comma, so its value adds none. In {"a":1,"b":2}, Key("b") finds
  // the flag set and writes the comma, and Number(2) returns here.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItems_.empty()) {
    if (hasItems_.back()) out_ += ',';
    hasItems_.back() = true;
  }
}

Writer& Writer::BeginObject() {
  BeforeValue();
  out_ += '{';
  hasItems_.push_back(false);
  return *this;
}

Writer& Writer::EndObject() {
  out_ += '}';
  // The parent's flag was set when this object began, so a sibling that follows gets its comma.
  if (!hasItems_.empty()) hasItems_.pop_back();
  return *this;
}

Writer& Writer::BeginArray() {
  BeforeValue();
  out_ += '[';
  hasItems_.push_back(false);
  return *this;
}

Writer& Writer::EndArray() {
  out_ += ']';
  if (!hasItems_.empty()) hasItems_.pop_back();
  return *this;
}

Writer& Writer::Key(std::string_view key) {
  BeforeValue();
  out_ += '"';
  // The key is UTF-8 already, so bytes from 0x80 up pass through. The unsigned cast keeps them
  // from comparing as negative and being escaped.
  for (char c : key) {
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      AppendEscape(out_, static_cast<char16_t>(c));
    } else {
      out_ += c;
    }
  }
  out_ += "\":";
  afterKey_ = true;
  return *this;
}

Writer& Writer::String(std::u16string_view text) {
  BeforeValue();
  out_ += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'"': out_ += "\\\""; continue;
      case u'\\': out_ += "\\\\"; continue;
      case u'\n': out_ += "\\n"; continue;
      case u'\r': out_ += "\\r"; continue;
      case u'\t': out_ += "\\t"; continue;
      case u'\b': out_ += "\\b"; continue;
      case u'\f': out_ += "\\f"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      AppendEscape(out_, c);
    } else if (kernel::IsHighSurrogate(c) && i + 1 < text.size() && kernel::IsLowSurrogate(text[i + 1])) {
      // Joins the pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The extra ++i skips the low half.
      kernel::AppendUtf8(out_, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (kernel::IsHighSurrogate(c) || kernel::IsLowSurrogate(c)) {
      // Not a character: UTF-8 cannot carry it, the escape keeps the unit.
      AppendEscape(out_, c);
    } else {
      kernel::AppendUtf8(out_, c);
    }
  }
  out_ += '"';
  return *this;
}

Writer& Writer::Number(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

Writer& Writer::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
  return *this;
}

Writer& Writer::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::Null() {
  BeforeValue();
  out_ += "null";
  return *this;
}

std::string Writer::Take() {
  std::string text = std::move(out_);
  // A moved-from string has an unspecified value, so it is cleared before the writer is used
  // again.
  out_.clear();
  hasItems_.clear();
  afterKey_ = false;
  return text;
}

void Write(Writer& writer, const Value& value) {
  switch (value.type) {
    case Value::Type::Null: writer.Null(); break;
    case Value::Type::Bool: writer.Bool(value.boolean); break;
    // The literal goes out as it was read, so 1.50 or digits beyond int64 survive unchanged.
    case Value::Type::Number: writer.Raw(value.number); break;
    case Value::Type::String: writer.String(value.string); break;
    case Value::Type::Array:
      writer.BeginArray();
      for (const auto& item : value.array) Write(writer, item);
      writer.EndArray();
      break;
    case Value::Type::Object:
      writer.BeginObject();
      for (const auto& [key, item] : value.object) {
        writer.Key(key);
        Write(writer, item);
      }
      writer.EndObject();
      break;
  }
}

}  // namespace tivvel::ipc::json
