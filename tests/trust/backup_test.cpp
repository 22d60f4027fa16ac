// A backup taken while four processes write to the store: it is a sound store
// holding every change the writers had been told was done before it began.
#include <signal.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "objbase.h"
#include "temp_folder.h"
#include "trust/ledger.h"
#include "trust/process.h"

namespace {

using State = std::optional<trust::StoredTask>;  // nullopt: deleted

// Each task's states in the order its writer's log acknowledges them; the
// last change tried and never answered counts as a possible state too.
struct History {
  std::map<LONG, std::vector<State>> states;
  std::map<LONG, size_t> acknowledged;  // states acknowledged by the first part of the log
};

void ReadLog(const std::string& text, size_t cut, History* history) {
  std::istringstream lines(text);
  size_t offset = 0;
  std::string pending;
  for (std::string line; std::getline(lines, line); offset += line.size() + 1) {
    if (lines.eof()) break;  // a line still being written
    std::istringstream words(line);
    std::string answer, verb, subject;
    LONG oid = 0;
    words >> answer >> verb >> oid >> subject;
    pending = answer == "try" ? line : "";
    if (answer != "ok") continue;
    auto& states = history->states[oid];
    State previous = states.empty() ? State{} : states.back();
    if (verb == "add") states.push_back(trust::StoredTask{std::u16string(subject.begin(), subject.end()), false});
    if (verb == "edit")
      states.push_back(trust::StoredTask{std::u16string(subject.begin(), subject.end()), previous->complete});
    if (verb == "complete") states.push_back(trust::StoredTask{previous->subject, true});
    if (verb == "delete") states.push_back(std::nullopt);
    if (offset + line.size() + 1 <= cut) history->acknowledged[oid] = states.size();
  }
  std::istringstream words(pending);
  std::string answer, verb, subject;
  LONG oid = 0;
  words >> answer >> verb >> oid >> subject;
  if (verb == "add" || !history->states.count(oid)) return;  // an add unanswered: its oid is unknown
  auto& states = history->states[oid];
  State previous = states.back();
  if (verb == "edit")
    states.push_back(trust::StoredTask{std::u16string(subject.begin(), subject.end()), previous->complete});
  if (verb == "complete") states.push_back(trust::StoredTask{previous->subject, true});
  if (verb == "delete") states.push_back(std::nullopt);
}

bool Same(const State& a, const State& b) {
  if (!a || !b) return !a && !b;
  return a->subject == b->subject && a->complete == b->complete;
}

TEST(BackupWhileWriting, HoldsEveryChangeAcknowledgedBeforeItBegan) {
  TempFolder temp;
  const std::string& folder = temp.Path();
  std::string store = folder + "/pim.sqlite", backup = folder + "/backup.sqlite";
  setenv("TIVVEL_STORE", store.c_str(), 1);
  ASSERT_EQ(trust::Run({TIVVEL_PIM_PATH, "tasks", "add", "seed"}, folder).code, 0);

  std::vector<pid_t> writers;
  std::vector<std::string> logs;
  for (int w = 0; w < 4; ++w) {
    logs.push_back(folder + "/writer" + std::to_string(w) + ".log");
    writers.push_back(
        trust::Spawn({TASK_WRITER_PATH, logs.back(), "w" + std::to_string(w), "0", std::to_string(w + 1)}));
    ASSERT_GT(writers.back(), 0);
  }
  // Every writer started and many changes acknowledged before the backup
  // begins. SQLite's busy waits are not fair, so one writer may be far ahead.
  auto acknowledged = [&] {
    size_t count = 0;
    for (const std::string& log : logs) {
      std::string text = trust::ReadFile(log);
      if (text.empty()) return size_t{0};
      for (size_t at = text.find("ok "); at != std::string::npos; at = text.find("\nok ", at + 1)) ++count;
    }
    return count;
  };
  while (acknowledged() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(2));

  std::vector<size_t> cuts;
  for (const std::string& log : logs) cuts.push_back(trust::ReadFile(log).size());
  trust::Output made = trust::Run({TIVVEL_PIM_PATH, "backup", backup}, folder);
  for (pid_t pid : writers) kill(-pid, SIGKILL);
  for (pid_t pid : writers) trust::Wait(pid);
  ASSERT_EQ(made.code, 0);

  EXPECT_EQ(trust::IntegrityCheck(backup), "ok");
  setenv("TIVVEL_STORE", backup.c_str(), 1);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  trust::StoreContents held = trust::ReadStore();
  ASSERT_TRUE(held.count(1) || !held.empty()) << "the backup opens as a store";

  long checked = 0;
  for (size_t w = 0; w < logs.size(); ++w) {
    History history;
    ReadLog(trust::ReadFile(logs[w]), cuts[w], &history);
    for (const auto& [oid, count] : history.acknowledged) {
      // The backup holds the state acknowledged before it began, or a later one.
      const auto& states = history.states[oid];
      auto found = held.find(oid);
      State inBackup = found == held.end() ? State{} : State{found->second};
      bool matches = false;
      for (size_t i = count - 1; i < states.size(); ++i) matches = matches || Same(states[i], inBackup);
      EXPECT_TRUE(matches) << "writer " << w << " task " << oid << ": " << count << " of " << states.size()
                           << " states acknowledged before the backup";
      ++checked;
    }
  }
  EXPECT_GE(checked, 50);
  bool seedHeld = false;
  for (const auto& [oid, task] : held) seedHeld = seedHeld || task.subject == u"seed";
  EXPECT_TRUE(seedHeld);
}

}  // namespace
