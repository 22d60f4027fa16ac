/*
 * Turns the date a user types into a day the store can hold. ParseDate tries a calendar date
 * first, then, with the case lowered, the fixed words, offsets, weekday names and eom. Relative
 * forms go through Moved, which rejects what the store cannot keep. *wellFormed tells a day that
 * cannot be used from a form that is not known, and Command::Date turns the two into different
 * exit codes.
 */
#include "date_words.h"
#include <cctype>
#include "task_text.h"

namespace tool {

const char kDateForms[] =
    "YYYY-MM-DD, today, tomorrow, yesterday, a weekday (monday or mon: the next one, a week on when it is "
    "today), +Nd, -Nd, +Nw, -Nw (N days or weeks from today), eom (the last day of this month)";

namespace {

// Sunday is first so that an index equals SYSTEMTIME's wDayOfWeek, which ParseDate subtracts from
// it.
constexpr const char* kWeekdays[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// today moved by days, if that is a day the store keeps.
std::optional<DATE> Moved(DATE today, double days) {
  DATE day;
  // NO_DATE is refused as a result because it would later be read as having no date.
  if (!pim::WholeDay(today + days, &day) || day == NO_DATE) return std::nullopt;
  return day;
}

std::optional<int> Weekday(const std::string& word) {
  for (int i = 0; i < 7; ++i)
    if (word == kWeekdays[i] || word == std::string(kWeekdays[i], 3)) return i;
  return std::nullopt;
}

// "+3d", "-2w": the signed count of days, or nullopt.
std::optional<double> Offset(const std::string& word) {
  if (word.size() < 3 || (word[0] != '+' && word[0] != '-')) return std::nullopt;
  char unit = word.back();
  if (unit != 'd' && unit != 'w') return std::nullopt;
  std::string digits = word.substr(1, word.size() - 2);
  if (digits.size() > 9) return 1e12;  // far beyond any day, but still of the form
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  double count = std::stod(digits) * (unit == 'w' ? 7 : 1);
  return word[0] == '-' ? -count : count;
}

}  // namespace

std::optional<DATE> ParseDate(const std::string& text, DATE today, bool* wellFormed) {
  *wellFormed = true;
  if (auto day = ParseDay(text)) return day;
  bool digits = text.size() == 10 && text[4] == '-' && text[7] == '-';
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
  if (digits) return std::nullopt;  // YYYY-MM-DD that names no day
  std::string word = Lower(text);
  if (word == "today") return Moved(today, 0);
  if (word == "tomorrow") return Moved(today, 1);
  if (word == "yesterday") return Moved(today, -1);
  if (auto offset = Offset(word)) return Moved(today, *offset);
  if (auto weekday = Weekday(word)) {
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(today, &t)) return std::nullopt;
    // Adding 7 keeps the remainder from going negative: on a Wednesday (3), monday gives (1 - 3 +
    // 7) % 7 = 5 days.
    int ahead = (*weekday - t.wDayOfWeek + 7) % 7;
    return Moved(today, ahead == 0 ? 7 : ahead);
  }
  if (word == "eom") {
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(today, &t)) return std::nullopt;
    // Without this, January 31 would become a 31 February. The day before the next month's first
    // is the end of this one, whatever its length.
    t.wDay = 1;
    t.wMonth = static_cast<WORD>(t.wMonth == 12 ? 1 : t.wMonth + 1);
    if (t.wMonth == 1) ++t.wYear;
    DATE next;
    if (!SystemTimeToVariantTime(&t, &next)) return std::nullopt;
    return Moved(next, -1);
  }
  *wellFormed = false;
  return std::nullopt;
}

}  // namespace tool
