/*
 * Parses a filter such as [Importance] = 2 And [Complete] = False into a tree of comparisons and
 * tests task rows against it. The parser descends from Or to And to Primary, which reads one
 * comparison or returns to Or for a parenthesis, so And binds tighter than Or. A null node from
 * any step fails the whole text; there is no partial result. Matching walks the finished tree
 * without changing it, reducing a comparison to a sign that is then checked against its operator.
 */
#include "pim/query.h"
#include <cmath>
#include <optional>
#include <string>
#include "pim/collation.h"

namespace pim {

namespace {

// Counted in UTF-16 units, not characters.
constexpr size_t kMaxQueryLength = 4096;

enum class Property { Subject, Categories, Note, Importance, Complete, IsRecurring, RecurrenceType, Oid,
                      StartDate, DueDate, DateCompleted };
enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

struct PropertyName {
  std::u16string_view name;
  Property property;
};
constexpr PropertyName kProperties[] = {
    {u"subject", Property::Subject},           {u"categories", Property::Categories},
    {u"note", Property::Note},                 {u"importance", Property::Importance},
    {u"complete", Property::Complete},         {u"isrecurring", Property::IsRecurring},
    {u"recurrencetype", Property::RecurrenceType}, {u"oid", Property::Oid},
    {u"startdate", Property::StartDate},       {u"duedate", Property::DueDate},
    {u"datecompleted", Property::DateCompleted},
};

// Text properties take a quoted value and nothing else; dates take a quoted ISO date or a bare
// number.
bool IsText(Property p) { return p == Property::Subject || p == Property::Categories || p == Property::Note; }
bool IsDate(Property p) { return p == Property::StartDate || p == Property::DueDate || p == Property::DateCompleted; }

// Folds ASCII letters alone, which is enough for the property names and keywords it is used on.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Takes exactly four, two and two digits: "2024-03-05" gives 2024, 3 and 5, while "2024-3-5" fails
// on its length. Month and day have no range check here; a refusal by the conversion is the one
// test of them.
std::optional<DATE> ParseIsoDate(std::u16string_view text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (size_t i = starts[p]; i < starts[p] + lengths[p]; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
      parts[p] = parts[p] * 10 + (text[i] - u'0');
    }
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(parts[0]);
  t.wMonth = static_cast<WORD>(parts[1]);
  t.wDay = static_cast<WORD>(parts[2]);
  DATE date;
  if (!SystemTimeToVariantTime(&t, &date)) return std::nullopt;
  return date;
}

}  // namespace

// And and Or use left and right, both set. A Compare uses property and op, with text and textKey
// for a text property or number for the others.
struct Query::Node {
  enum class Kind { And, Or, Compare } kind = Kind::Compare;
  std::unique_ptr<Node> left, right;
  Property property = Property::Subject;
  Op op = Op::Equal;
  double number = 0;
  std::u16string text;
  std::string textKey;   // SortKey(text), for the subject
};

namespace {

// Reads the text once from left to right. A failed Keyword, Symbol or Operator consumes nothing
// but blanks, so another can be tried at the same place.
class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text) {}

  std::unique_ptr<Query::Node> Parse() {
    auto root = Or();
    SkipBlanks();
    // Text left after a complete expression is an error: "[Oid] = 1 [Oid] = 2" stops before the
    // second bracket and is refused.
    if (!root || pos_ != text_.size()) return nullptr;
    return root;
  }

 private:
  using Node = Query::Node;

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == u' ' || text_[pos_] == u'\t' || text_[pos_] == u'\r' ||
                                   text_[pos_] == u'\n'))
      ++pos_;
  }

  // Consumes the keyword when it stands here as a whole word.
  bool Keyword(std::u16string_view word) {
    SkipBlanks();
    if (pos_ + word.size() > text_.size() || !EqualsIgnoringCase(text_.substr(pos_, word.size()), word)) return false;
    size_t end = pos_ + word.size();
    if (end < text_.size()) {
      // A letter, digit or underscore after the word makes it part of a longer one, so "order" is
      // not read as "or".
      char16_t next = text_[end];
      if ((next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') || (next >= u'0' && next <= u'9') ||
          next == u'_')
        return false;
    }
    pos_ = end;
    return true;
  }

  bool Symbol(char16_t c) {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  std::unique_ptr<Node> Join(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right) {
    auto node = std::make_unique<Node>();
    node->kind = kind;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  // Joins terms from the left: a Or b Or c becomes (a Or b) Or c. The tree thus grows one level
  // for each further term, without any recursion in the parser.
  std::unique_ptr<Node> Or() {
    auto left = And();
    while (left && Keyword(u"or")) {
      auto right = And();
      if (!right) return nullptr;
      left = Join(Node::Kind::Or, std::move(left), std::move(right));
    }
    return left;
  }

  // Gathers its terms before Or sees them, so a Or b And c becomes a Or (b And c).
  std::unique_ptr<Node> And() {
    auto left = Primary();
    while (left && Keyword(u"and")) {
      auto right = Primary();
      if (!right) return nullptr;
      left = Join(Node::Kind::And, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<Node> Primary() {
    // Leaving without lowering depth_ again does no harm, since the null result ends the parse.
    if (++depth_ > 100) return nullptr;   // bounds the recursion on "((((((..."
    std::unique_ptr<Node> result;
    if (Symbol(u'(')) {
      result = Or();
      // A parenthesis adds no node of its own; it just shapes the tree.
      if (result && !Symbol(u')')) result = nullptr;
    } else {
      result = Comparison();
    }
    --depth_;
    return result;
  }

  std::unique_ptr<Node> Comparison() {
    if (!Symbol(u'[')) return nullptr;
    size_t close = text_.find(u']', pos_);
    if (close == std::u16string_view::npos) return nullptr;
    // Blanks inside the brackets count as part of the name, so "[ Oid ]" is unknown.
    std::u16string_view name = text_.substr(pos_, close - pos_);
    pos_ = close + 1;
    auto node = std::make_unique<Node>();
    bool known = false;
    for (const auto& p : kProperties)
      if (EqualsIgnoringCase(name, p.name)) {
        node->property = p.property;
        known = true;
      }
    if (!known || !Operator(&node->op) || !Value(node.get())) return nullptr;
    return node;
  }

  bool Operator(Op* op) {
    SkipBlanks();
    std::u16string_view rest = text_.substr(pos_);
    // The longer spellings come first: if "<" were tried before "<=", then "<= 5" would leave "=
    // 5" to be read as the value and fail.
    static const std::pair<std::u16string_view, Op> ops[] = {
        {u"<>", Op::NotEqual}, {u"<=", Op::LessEqual}, {u">=", Op::GreaterEqual},
        {u"=", Op::Equal},     {u"<", Op::Less},       {u">", Op::Greater}};
    for (const auto& [spelling, value] : ops)
      if (rest.substr(0, spelling.size()) == spelling) {
        *op = value;
        pos_ += spelling.size();
        return true;
      }
    return false;
  }

  // Stores the value in the form the property compares by, so Comparison must have set the
  // property first.
  bool Value(Node* node) {
    SkipBlanks();
    if (pos_ >= text_.size()) return false;
    char16_t quote = text_[pos_];
    if (quote == u'"' || quote == u'\'') {
      std::u16string value;
      for (++pos_;; ++pos_) {
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] == quote) {
          // A doubled quote stands for one quote in the text: 'it''s' gives it's. The other kind
          // of quote needs no doubling.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
            value += quote;
            ++pos_;
            continue;
          }
          ++pos_;
          break;
        }
        value += text_[pos_];
      }
      if (IsText(node->property)) {
        // Both forms are kept: Evaluate compares a subject by key, and categories and notes by
        // text.
        node->textKey = SortKey(value);
        node->text = std::move(value);
        return true;
      }
      if (IsDate(node->property)) {
        auto date = ParseIsoDate(value);
        if (!date) return false;
        node->number = *date;
        return true;
      }
      // Numbers and flags take no quotes: [Importance] = "2" is refused.
      return false;
    }
    if (IsText(node->property)) return false;
    // The words are plain 1 and 0 for any property that is not text.
    if (Keyword(u"true")) {
      node->number = 1;
      return true;
    }
    if (Keyword(u"false")) {
      node->number = 0;
      return true;
    }
    size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == u'+')) ++pos_;
    size_t digits = 0;
    // A leading plus is accepted but not copied.
    std::string number(text_[start] == u'-' ? "-" : "");
    while (pos_ < text_.size() && ((text_[pos_] >= u'0' && text_[pos_] <= u'9') || text_[pos_] == u'.')) {
      number += static_cast<char>(text_[pos_]);
      digits += text_[pos_] != u'.';
      ++pos_;
    }
    // stod would throw on text without digits, such as "-", and would stop at the second point of
    // "1.2.3", so both are refused first.
    if (digits == 0 || number.find('.') != number.rfind('.')) return false;
    node->number = std::stod(number);
    return std::isfinite(node->number);
  }

  std::u16string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// order is the sign of the row's value against the query's: a row of importance 1 against 2 gives
// -1, which holds for <, <= and <>.
bool Holds(Op op, int order) {
  switch (op) {
    case Op::Equal: return order == 0;
    case Op::NotEqual: return order != 0;
    case Op::Less: return order < 0;
    case Op::Greater: return order > 0;
    case Op::LessEqual: return order <= 0;
    case Op::GreaterEqual: return order >= 0;
  }
  return false;
}

// Text properties are compared elsewhere and do not come here.
double NumberOf(const TaskNumbers& r, Property p) {
  switch (p) {
    case Property::Importance: return r.importance;
    case Property::Complete: return r.complete;
    case Property::IsRecurring: return r.recurrence != olRecursNone;
    case Property::RecurrenceType: return r.recurrence;
    case Property::Oid: return r.oid;
    case Property::StartDate: return r.start;
    case Property::DueDate: return r.due;
    case Property::DateCompleted: return r.completed;
    default: return 0;
  }
}

// And and Or stop at the left side when it settles the answer, so a cheap test written first
// spares the text comparison after it.
bool Evaluate(const Query::Node& node, const TaskRow& row) {
  using Kind = Query::Node::Kind;
  if (node.kind == Kind::And) return Evaluate(*node.left, row) && Evaluate(*node.right, row);
  if (node.kind == Kind::Or) return Evaluate(*node.left, row) || Evaluate(*node.right, row);
  int order;
  // Kept between calls so its memory is reused from row to row, and separate for each thread. One
  // comparison at a time uses it.
  thread_local std::u16string widened;   // a one-byte text made UTF-16 for the collator
  switch (node.property) {
    // Compares two ready sort keys, which spares a call to the collator for each row.
    case Property::Subject: order = row.SubjectKey().compare(node.textKey); break;
    case Property::Categories: order = CompareText(row.Categories().View(&widened), node.text); break;
    case Property::Note: order = CompareText(row.Note().View(&widened), node.text); break;
    default: {
      double value = NumberOf(row.Numbers(), node.property);
      // A flag is true for any nonzero value, as VARIANT_BOOL is.
      double wanted = node.property == Property::Complete || node.property == Property::IsRecurring
                          ? (node.number != 0)
                          : node.number;
      order = value < wanted ? -1 : value > wanted ? 1 : 0;
    }
  }
  return Holds(node.op, order);
}

}  // namespace

Query::Query(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here because destroying root_ needs the complete Node, which this source file defines.
Query::~Query() = default;

std::unique_ptr<Query> Query::Parse(std::u16string_view text, HRESULT* error) {
  // A bound on the text bounds the depth of the tree, and so the stack.
  auto root = text.size() <= kMaxQueryLength ? Parser(text).Parse() : nullptr;
  // Text that is too long and text that does not parse give the same error.
  if (!root) {
    if (error) *error = E_INVALIDARG;
    return nullptr;
  }
  return std::make_unique<Query>(std::move(root));
}

bool Query::Matches(const TaskRow& row) const { return Evaluate(*root_, row); }

// Tells Restrict whether the query is a single [Importance] = n, which the cache can answer. A
// query joined with And or Or is not, even if it means the same.
bool Query::IsImportance(LONG* importance) const {
  const Node& n = *root_;
  if (n.kind != Node::Kind::Compare || n.property != Property::Importance || n.op != Op::Equal) return false;
  // 1.5 has no LONG value, and the bound keeps the cast in range. Such a query is still valid and
  // goes through Matches.
  if (n.number != std::floor(n.number) || std::fabs(n.number) > 1e9) return false;
  *importance = static_cast<LONG>(n.number);
  return true;
}

}  // namespace pim
