// Restrict's queries: parsed into a tree once, then matched against loaded
// rows in memory. Nothing of the query text ever reaches SQL.
//
//   query      := or
//   or         := and ("OR" and)*
//   and        := primary ("AND" primary)*
//   primary    := "(" or ")" | "[" Property "]" op value
//   op         := = <> < > <= >=
//   value      := number | TRUE | FALSE | "text" | 'text'   (a quote doubled inside stands for itself)
//
// Text properties: Subject, Categories, Note; compared as the collation
// orders them (case ignored). Numeric: Importance, Complete, IsRecurring,
// RecurrenceType, Oid, and the dates StartDate, DueDate, DateCompleted, which
// also take a quoted "YYYY-MM-DD". Keywords ignore case.
#pragma once
#include <memory>
#include <string_view>
#include "pim/task_rows.h"

namespace pim {

class Query {
 public:
  // The parsed query, or null with *error E_INVALIDARG (bad syntax, unknown
  // property, a value of the wrong kind).
  static std::unique_ptr<Query> Parse(std::u16string_view text, HRESULT* error);
  bool Matches(const TaskRow& row) const;
  // True, with *importance, when the whole query is "[Importance] = n" for
  // a whole number n: the rows it matches are those of that importance.
  bool IsImportance(LONG* importance) const;

  struct Node;
  explicit Query(std::unique_ptr<Node> root);
  ~Query();

 private:
  std::unique_ptr<Node> root_;
};

}  // namespace pim
