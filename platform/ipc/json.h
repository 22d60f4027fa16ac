// JSON at the automation endpoint's edge: a writer that makes UTF-8 text from
// the device's UTF-16 strings, and a small reader for requests and replies.
//
//   json::Writer w;
//   w.BeginObject().Key("text").String(u"buy milk").Key("id").Number(4).EndObject();
//   std::string text = w.Take();
//
//   std::string error;
//   std::optional<json::Value> v = json::Parse(text, error);
//
// Strings keep UTF-16: a lone surrogate is written as its \uXXXX escape and
// read back as that unit, so no text is changed on the way through.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tivvel::ipc::json {

class Writer {
 public:
  Writer& BeginObject();
  Writer& EndObject();
  Writer& BeginArray();
  Writer& EndArray();
  // Inside an object, before each value (UTF-8, escaped as needed).
  Writer& Key(std::string_view key);
  Writer& String(std::u16string_view text);
  Writer& Number(int64_t value);
  // A value already in JSON syntax (a number as read, a nested document).
  Writer& Raw(std::string_view json);
  Writer& Bool(bool value);
  Writer& Null();
  // The text so far; the writer is empty afterwards.
  std::string Take();

 private:
  void BeforeValue();
  std::string out_;
  std::vector<bool> hasItems_;   // one per open object or array
  bool afterKey_ = false;
};

struct Value {
  // Declared here, defined with the reader: a constructor made implicitly
  // would ask whether Value can be made while Value is still incomplete
  // (its object member holds pairs of Value), which clang refuses.
  Value();

  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  std::string number;      // the literal, as read
  std::u16string string;
  std::vector<Value> array;
  std::vector<std::pair<std::string, Value>> object;   // keys as UTF-8, in order

  // The member of an object by key, or null (absent, or not an object).
  const Value* Get(std::string_view key) const;
  // A number that is a whole value within int64; nullopt otherwise.
  std::optional<int64_t> Integer() const;
  bool IsString() const { return type == Type::String; }
};

// Parses one JSON text (nesting at most 64 deep). nullopt with error set to
// what is wrong and where for anything else.
std::optional<Value> Parse(std::string_view text, std::string& error);

// Writes a value as it was read.
void Write(Writer& writer, const Value& value);

}  // namespace tivvel::ipc::json
