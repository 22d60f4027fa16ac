#include "todo_txt.h"
#include <sstream>
#include "kernel/utf.h"
#include "task_text.h"

namespace tool {

using tivvel::kernel::FromUtf8;
using tivvel::kernel::ToUtf8;

namespace {

// One row serves both ways: ParseTodoTxt looks up the letter, ExportTodoTxt the recurrence.
struct Repeat {
  char letter;
  LONG recurrence;
};
constexpr Repeat kRepeats[] = {
    {'d', olRecursDaily}, {'w', olRecursWeekly}, {'m', olRecursMonthly}, {'y', olRecursYearly}};

bool IsDay(const std::string& word) { return ParseDay(word).has_value(); }

// Splits at any run of whitespace, so a subject rebuilt from these words has single spaces
// whatever the line had.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

bool ParseTodoTxt(const std::string& text, ImportedTasks* imported, std::string* error) {
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank lines count too, so the number in an error is the one an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left in place, a UTF-8 byte order mark would stick to the first word, and a leading "x" or
    // "(A)" would not be recognised.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    ++imported->read;
    auto fail = [&](const std::string& problem) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    };
    pim::TaskRecord record;
    pim::TaskFields& f = record.fields;
    size_t at = 0;
    if (words[0] == "x") {
      f.complete = true;
      ++at;
      // The first day after "x" is the completion day and a second one the creation day: "x
      // 2026-03-02 2026-03-01 Call" is done on 2 March. A single day counts as completion.
      if (at < words.size() && IsDay(words[at])) record.completed = *ParseDay(words[at++]);
    }
    // Only this position holds a priority; a "(B)" further along stays in the subject.
    if (at < words.size() && words[at].size() == 3 && words[at][0] == '(' && words[at][2] == ')' &&
        words[at][1] >= 'A' && words[at][1] <= 'Z') {
      char priority = words[at++][1];
      f.importance = priority == 'A' ? olImportanceHigh : priority == 'B' ? olImportanceNormal : olImportanceLow;
      if (priority > 'C') ++imported->changed["a priority below (C) kept as low"];
    }
    if (at < words.size() && IsDay(words[at])) ++at;  // the creation day: the store keeps none
    std::vector<std::string> names;
    std::string subject;
    for (; at < words.size(); ++at) {
      const std::string& word = words[at];
      // A lone "+" or "@" names nothing and stays text.
      if (word.size() > 1 && (word[0] == '+' || word[0] == '@')) {
        names.push_back(word.substr(1));
        continue;
      }
      size_t colon = word.find(':');
      // Words with any other key, such as "10:30", fall through to the subject whole.
      std::string key = colon == std::string::npos ? "" : word.substr(0, colon);
      std::string value = colon == std::string::npos ? "" : word.substr(colon + 1);
      if (key == "due" || key == "t") {
        auto day = ParseDay(value);
        if (!day) return fail(word + " is not a date YYYY-MM-DD");
        (key == "due" ? f.due : f.start) = *day;
        continue;
      }
      if (key == "rec") {
        // Splits the value into count and letter: "d" gives count 1, "1d" the same, "2w" gives 2
        // and matches no row. The empty check below matters because back() needs at least one
        // character.
        std::string count = value.size() > 1 ? value.substr(0, value.size() - 1) : "1";
        bool kept = false;
        for (const Repeat& r : kRepeats)
          if (!value.empty() && value.back() == r.letter && count == "1") {
            f.recurrence = r.recurrence;
            kept = true;
          }
        if (!kept) ++imported->changed["kept without its recurrence (only rec:d, w, m and y are kept)"];
        continue;
      }
      subject += (subject.empty() ? "" : " ") + word;
    }
    f.subject = FromUtf8(subject);
    f.categories = CategoryList(names);
    if (!f.complete) record.completed = NO_DATE;
    imported->tasks.push_back({record, {}});
  }
  return true;
}

// Builds each line as leading fields plus rest; the fields go out in the order ParseTodoTxt
// expects them.
std::string ExportTodoTxt(const std::vector<pim::FullTask>& tasks, int* notesLeftOut) {
  std::string text;
  *notesLeftOut = 0;
  std::string today = FormatDay(pim::Today());
  for (const pim::FullTask& task : tasks) {
    const pim::TaskFields& f = task.record.fields;
    std::string rest = ToUtf8(f.subject);
    // A line break inside a subject would split the task into two lines, so it becomes a space.
    for (char& c : rest)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    std::string list = ToUtf8(f.categories);
    // Walks the comma-separated categories: "a, b" gives "a", then " b" trimmed to "b". The last
    // name has no comma, so its end is the list's size and the next start lies beyond it, ending
    // the loop. An empty list takes one turn and adds nothing.
    for (size_t start = 0; start <= list.size();) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      std::string name = list.substr(start, comma - start);
      size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
      if (first != std::string::npos) {
        name = name.substr(first, last - first + 1);
        for (char& c : name)
          if (c == ' ') c = '_';
        rest += " +" + name;
      }
      start = comma + 1;
    }
    if (f.due != NO_DATE) rest += " due:" + FormatDay(f.due);
    if (f.start != NO_DATE) rest += " t:" + FormatDay(f.start);
    for (const Repeat& r : kRepeats)
      if (f.recurrence == r.recurrence) rest += std::string(" rec:") + r.letter;
    if (!f.note.empty()) ++*notesLeftOut;

    std::string line;
    DATE completed = task.record.completed;
    // A complete task without a known day is written as done today.
    std::string done = f.complete && completed != NO_DATE ? FormatDay(completed) : today;
    if (f.complete) line += "x " + done + " ";
    if (f.importance == olImportanceHigh) line += "(A) ";
    if (f.importance == olImportanceLow) line += "(C) ";
    // A line that would be blank, or whose text begins as todo.txt's
    // leading fields do (x, a priority, a day), gets a creation day, the
    // day of writing: after it every word is text again.
    std::vector<std::string> words = Words(rest);
    // A subject "x ray" goes out as "2026-12-31 x ray" if written that day; on reading, the day is
    // passed over and "x" is no longer the first word. Without it the task would come back as
    // done.
    bool misread =
        words.empty() || words[0] == "x" || IsDay(words[0]) ||
        (words[0].size() == 3 && words[0][0] == '(' && words[0][2] == ')' && words[0][1] >= 'A' && words[0][1] <= 'Z');
    if (misread) line += (f.complete ? done : today) + " ";
    text += line + rest + "\n";
  }
  return text;
}

}  // namespace tool
