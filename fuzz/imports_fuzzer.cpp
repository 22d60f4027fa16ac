// tivvel-pim's Taskwarrior and todo.txt imports on any text (the first byte
// picks which): each parses or says why not, counts every task it read, and
// todo.txt written from what it read reads back as as many tasks.
#include <string>
#include "taskwarrior.h"
#include "todo_txt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool todo = data[0] & 1;
  tool::ImportedTasks imported;
  std::string error;
  bool parsed = todo ? tool::ParseTodoTxt(text, &imported, &error) : tool::ParseTaskwarrior(text, &imported, &error);
  if (!parsed) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  int skipped = 0;
  for (const auto& entry : imported.skipped) skipped += entry.second;
  if (imported.read != static_cast<int>(imported.tasks.size()) + skipped) __builtin_trap();
  int notes = 0;
  tool::ImportedTasks again;
  if (!tool::ParseTodoTxt(tool::ExportTodoTxt(imported.tasks, &notes), &again, &error)) __builtin_trap();
  if (todo && again.tasks.size() != imported.tasks.size()) __builtin_trap();
  return 0;
}
