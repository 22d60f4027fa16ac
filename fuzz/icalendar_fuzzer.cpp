// tivvel-pim's iCalendar import on any text: it parses or names a line.
#include <string>
#include <vector>
#include "pim/vtodo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pim::FullTask> tasks;
  std::string error;
  bool parsed = pim::ParseTasks(std::string(reinterpret_cast<const char*>(data), size), &tasks, &error);
  if (!parsed && error.empty()) __builtin_trap();   // a refusal says why
  return 0;
}
