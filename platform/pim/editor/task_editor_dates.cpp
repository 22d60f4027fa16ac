/*
 * Converts between a DATE and the text of a date field. ParseDay walks the trimmed text with one
 * position that ReadNumber and Skip move forward, then leaves the check of the calendar to the
 * system's conversion. An empty optional means unreadable text, while NO_DATE is a valid result
 * for a blank field.
 */
#include "pim/editor/task_editor_dates.h"

#include "pimstore.h"

namespace pim {

namespace {

constexpr int kLastYear = 4500;   // NO_DATE is 1 January 4501

// Fills the buffer from the right, so 5 in two digits gives "05". digits must not exceed the
// buffer's 8, and higher digits of a larger value are dropped.
void AppendNumber(std::u16string& out, int value, int digits) {
  char16_t buffer[8];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  }
  out.append(buffer, static_cast<size_t>(digits));
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads minDigits to maxDigits digits at text[*at], moving *at past them.
std::optional<int> ReadNumber(std::u16string_view text, size_t* at, size_t minDigits, size_t maxDigits) {
  size_t start = *at;
  int value = 0;
  while (*at < text.size() && IsDigit(text[*at]) && *at - start < maxDigits)
    value = value * 10 + (text[(*at)++] - u'0');
  // A further digit after the longest allowed run is refused rather than left for the next step:
  // "20260-1-1" fails here at its fifth digit.
  if (*at - start < minDigits || (*at < text.size() && IsDigit(text[*at]))) return std::nullopt;
  return value;
}

bool Skip(std::u16string_view text, size_t* at, char16_t c) {
  if (*at >= text.size() || text[*at] != c) return false;
  ++*at;
  return true;
}

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string FormatDay(DATE day) {
  SYSTEMTIME t{};
  // NO_DATE is tested first because it is itself a convertible day, 4501-01-01, and would
  // otherwise be shown.
  if (day == NO_DATE || !VariantTimeToSystemTime(day, &t)) return {};
  std::u16string text;
  AppendNumber(text, t.wYear, 4);
  text += u'-';
  AppendNumber(text, t.wMonth, 2);
  text += u'-';
  AppendNumber(text, t.wDay, 2);
  return text;
}

std::optional<DATE> ParseDay(std::u16string_view typed) {
  std::u16string_view text = Trimmed(typed);
  if (text.empty()) return NO_DATE;
  size_t at = 0;
  auto year = ReadNumber(text, &at, 4, 4);
  if (!year || !Skip(text, &at, u'-')) return std::nullopt;
  auto month = ReadNumber(text, &at, 1, 2);
  if (!month || !Skip(text, &at, u'-')) return std::nullopt;
  auto day = ReadNumber(text, &at, 1, 2);
  // For "2026-1-5" the position ends at 8, the length of the text; anything left over, as in
  // "2026-1-5x", is refused.
  if (!day || at != text.size() || *year > kLastYear) return std::nullopt;
  // The time fields stay zero, so the result is midnight, a whole number of days.
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(*year);
  t.wMonth = static_cast<WORD>(*month);
  t.wDay = static_cast<WORD>(*day);
  DATE value = 0;
  // It refuses years before 100, months outside 1-12 and days the month lacks.
  if (!SystemTimeToVariantTime(&t, &value)) return std::nullopt;
  return value;
}

}  // namespace pim
