// Restrict's query parser on any UTF-16 text; a parsed query is then matched
// against a few rows, so the tree it built is walked too.
#include "fuzz_input.h"
#include "pim/query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HRESULT error = S_OK;
  auto query = pim::Query::Parse(fuzz::Units(data, size), &error);
  if (!query) {
    if (error != E_INVALIDARG) __builtin_trap();   // a refusal names its reason
    return 0;
  }
  static const pim::RowRef rows[] = {
      pim::MakeRow({}),
      pim::MakeRow({7, {u"Buy milk", olImportanceHigh, true, 46000.0, 46010.0, olRecursWeekly, u"Home, Work", u"n", {}},
                    46005.0}),
      pim::MakeRow({-1, {std::u16string(300, u'\xD800'), 0, false, NO_DATE, NO_DATE, 0, u",,", u"", {}}, NO_DATE}),
  };
  for (const auto& row : rows) query->Matches(*row);
  return 0;
}
