/*
 * Parses JSON text into a tree of Value by recursive descent, and looks up members and integers in
 * that tree. Parse makes a Reader for one text; its Document reads one value and requires that
 * nothing but white space follows. The reading methods share pos_, which moves past what they have
 * read, and a false return goes straight up to Document. The error text carries the byte position
 * at which reading failed.
 */
#include <charconv>

#include "ipc/json.h"
#include "kernel/utf.h"

namespace tivvel::ipc::json {
namespace {

// Bounds the recursion of ReadValue through ReadObject and ReadArray, so deeply nested input gives
// an error and does not exhaust the stack.
constexpr int kMaxDepth = 64;

class Reader {
 public:
  Reader(std::string_view text, std::string& error) : text_(text), error_(error) {}

  std::optional<Value> Document() {
    Value v;
    if (!ReadValue(v, 0)) return std::nullopt;
    SkipSpace();
    if (pos_ != text_.size()) return Fail("unexpected text after the value");
    return v;
  }

 private:
  // Returns nullopt_t so that Document can return the failure directly; the bool methods go
  // through Failed.
  std::nullopt_t Fail(const char* what) {
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }
  bool Failed(const char* what) {
    Fail(what);
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool Literal(std::string_view word) {
    // Near the end of the text substr gives a shorter view, so a cut-off "tru" compares unequal.
    // What follows the word is left to the caller: "truex" passes here and fails in Document.
    if (text_.substr(pos_, word.size()) != word) return Failed("unknown word");
    pos_ += word.size();
    return true;
  }

  bool ReadValue(Value& v, int depth) {
    if (depth > kMaxDepth) return Failed("nesting too deep");
    SkipSpace();
    if (pos_ >= text_.size()) return Failed("missing value");
    char c = text_[pos_];
    switch (c) {
      case '{': return ReadObject(v, depth);
      case '[': return ReadArray(v, depth);
      case '"': v.type = Value::Type::String; return ReadString(v.string);
      case 't': v.type = Value::Type::Bool; v.boolean = true; return Literal("true");
      case 'f': v.type = Value::Type::Bool; v.boolean = false; return Literal("false");
      case 'n': v.type = Value::Type::Null; return Literal("null");
      // Whatever is left is tried as a number, so a stray 'x' ends as ReadNumber's "unexpected
      // character".
      default: v.type = Value::Type::Number; return ReadNumber(v.number);
    }
  }

  bool ReadObject(Value& v, int depth) {
    v.type = Value::Type::Object;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
    for (;;) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Failed("expected a key");
      std::u16string key;
      if (!ReadString(key)) return false;
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Failed("expected ':'");
      ++pos_;
      Value item;
      if (!ReadValue(item, depth + 1)) return false;
      // Duplicate keys are all kept, in order; Get then finds the first.
      v.object.emplace_back(kernel::ToUtf8(key), std::move(item));
      SkipSpace();
      // After a comma the loop demands another key, so the trailing comma in {"a":1,} is refused.
      if (pos_ < text_.size() && text_[pos_] == ',') { ++pos_; continue; }
      if (pos_ < text_.size() && text_[pos_] == '}') return ++pos_, true;
      return Failed("expected ',' or '}'");
    }
  }

  bool ReadArray(Value& v, int depth) {
    v.type = Value::Type::Array;
    ++pos_;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
    for (;;) {
      Value item;
      if (!ReadValue(item, depth + 1)) return false;
      v.array.push_back(std::move(item));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') { ++pos_; continue; }
      if (pos_ < text_.size() && text_[pos_] == ']') return ++pos_, true;
      return Failed("expected ',' or ']'");
    }
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Raw stretches are converted in one piece, and escapes are appended between them as UTF-16
  // units. For the text a, \n, b: the backslash flushes "a", the switch appends the newline, run
  // moves to "b", and the closing quote flushes "b".
  bool ReadString(std::u16string& out) {
    ++pos_;   // the opening quote
    size_t run = pos_;   // start of raw UTF-8 not yet converted
    auto flush = [&] { out += kernel::FromUtf8(text_.substr(run, pos_ - run)); };
    while (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        flush();
        ++pos_;
        return true;
      }
      if (c < 0x20) return Failed("control character in a string");
      if (c != '\\') {
        ++pos_;
        continue;
      }
      flush();
      // A backslash as the last byte has nothing to escape; the string is reported as
      // unterminated.
      if (pos_ + 1 >= text_.size()) break;
      char e = text_[pos_ + 1];
      pos_ += 2;
      switch (e) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) return Failed("short \\u escape");
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            int d = HexDigit(text_[pos_ + i]);
            if (d < 0) return Failed("bad \\u escape");
            unit = unit * 16 + static_cast<unsigned>(d);
          }
          pos_ += 4;
          // Units are not checked for pairing: the two escapes of a surrogate pair end up side by
          // side in out, and a lone surrogate stays as it is.
          out += static_cast<char16_t>(unit);
          break;
        }
        // pos_ is already past the escape; one step back makes the error name the character after
        // the backslash.
        default: pos_ -= 1; return Failed("bad escape");
      }
      run = pos_;
    }
    return Failed("unterminated string");
  }

  bool Digits() {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool ReadNumber(std::string& out) {
    size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    // A leading zero stands alone, as JSON requires: in 01 the number ends after the 0, and the
    // caller then rejects the 1.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!Digits()) {
      return Failed("unexpected character");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!Digits()) return Failed("digits expected after '.'");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!Digits()) return Failed("digits expected in the exponent");
    }
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  std::string_view text_;
  std::string& error_;
  size_t pos_ = 0;
};

}  // namespace

Value::Value() = default;

const Value* Value::Get(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  for (const auto& [k, v] : object)
    if (k == key) return &v;
  return nullptr;
}

std::optional<int64_t> Value::Integer() const {
  if (type != Type::Number) return std::nullopt;
  int64_t value = 0;
  // The literal must be plain digits with an optional minus: 1.0 and 1e3 stop at the '.' and the
  // 'e' and give nullopt, as does a value beyond int64.
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<Value> Parse(std::string_view text, std::string& error) {
  // Fail writes only into an empty error, so a message left from an earlier call has to go first.
  error.clear();
  return Reader(text, error).Document();
}

}  // namespace tivvel::ipc::json
