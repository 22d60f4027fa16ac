// The commands of tivvel-pim. Each checks its arguments first (a usage error
// opens no store), then opens the store through the context, acts, and gives
// the exit code: 0 done, 1 failed (message on stderr), 2 usage error.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "pim/store.h"

namespace tool {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

struct Invocation {
  std::string storePath;
  std::vector<std::string> words;             // the command and its operands
  std::map<std::string, std::string> values;  // --name VALUE
  std::set<std::string> flags;                // --name
};

// Options that take a value, and flags, as main parses them.
bool TakesValue(const std::string& option);
bool IsFlag(const std::string& option);

// Runs the command named by invocation.words.
int RunCommand(const Invocation& invocation);

// Prints "tivvel-pim: message" to stderr; gives code.
int Report(int code, const std::string& message);

}  // namespace tool
