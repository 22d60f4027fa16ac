// Two stores (two devices) syncing through one server, each run of
// tivvel-pim as a user runs it: the tests' fixture. What the server holds is
// judged by python3-icalendar (TIVVEL_SERVER_JUDGE).
#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kernel/settings.h"
#include "sync/sync_tool_fixture.h"

class DevicesTest : public SyncToolTest {
 protected:
  // A server with a task list and the account "home" of it.
  // through: makes the account's URL of the list's (another way to it).
  void Begin(ServerKind kind, size_t largestBody = 0,
             const std::function<std::string(const std::string&)>& through = nullptr) {
    At("2026-12-24T10:00");
    server_ = &Serve(kind, false, largestBody);
    list_ = TaskList();
    AddHome(through ? through(list_) : list_);
  }
  // The same with the server behind an Apache front that asks for Digest:
  // list_ and the account are the front's URL of the list.
  void BeginBehindFront(ServerKind kind, bool withoutSyncTokens = false) {
    At("2026-12-24T10:00");
    front_ = &ServeBehindFront(kind, withoutSyncTokens);
    server_ = &front_->Backend();
    list_ = front_->Through(TaskList());
    AddHome(list_);
  }
  // The server's URL of a task list: one made on Radicale, the one Xandikos
  // makes at its start.
  std::string TaskList() {
    return server_->Kind() == ServerKind::kRadicale ? server_->MakeCalendar("tasks") : server_->Home() + "calendar/";
  }
  void AddHome(const std::string& url) {
    ToolResult added = Add("home", url, *server_);
    ASSERT_EQ(added.exit, 0) << added.err;
  }

  // The device clock of the runs that follow (the tasks' times come from it).
  static void At(const char* moment) { setenv("TIVVEL_CLOCK", moment, 1); }

  std::string Store(char device) const { return folder_.Path() + "/device-" + device + ".sqlite"; }
  ToolResult On(char device, std::vector<std::string> args) {
    args.insert(args.begin(), {"--store", Store(device)});
    return Run(args);
  }
  std::string OkOn(char device, std::vector<std::string> args) {
    ToolResult r = On(device, args);
    EXPECT_EQ(r.exit, 0) << device << ": " << r.err << r.out;
    return r.out;
  }
  std::string Sync(char device, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"sync"};
    args.insert(args.end(), more.begin(), more.end());
    return OkOn(device, args);
  }
  // The oid of the task of that subject on device (the open one first).
  std::string Oid(char device, const std::string& subject) {
    std::istringstream lines(OkOn(device, {"tasks", "list"}));
    std::string line, done;
    while (std::getline(lines, line)) {
      std::vector<std::string> cells;
      std::stringstream cut(line);
      for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 7 || cells[6] != subject) continue;
      if (cells[1] == "open") return cells[0];
      done = cells[0];
    }
    EXPECT_FALSE(done.empty()) << "no task \"" << subject << "\" on " << device;
    return done;
  }
  // The device's tasks as JSON lines without their oids, sorted: what two
  // devices that agree both show. Without sequence, when a store counted
  // its own write of what the other sent.
  std::vector<std::string> Tasks(char device, bool withSequence = true) {
    std::string json = OkOn(device, {"tasks", "list", "--json"});
    std::vector<std::string> tasks;
    std::regex oid("\"oid\": -?\\d+, "), object("\\{[^{}]*\\}"), sequence(", \"sequence\": \\d+");
    for (std::sregex_iterator it(json.begin(), json.end(), object), end; it != end; ++it)
      tasks.push_back(std::regex_replace(std::regex_replace(it->str(), oid, ""), sequence, withSequence ? "$&" : ""));
    std::sort(tasks.begin(), tasks.end());
    return tasks;
  }
  // python3-icalendar reads every item on the server against device's tasks.
  void JudgeServer(char device, const char* completedDay = "2026-12-24") {
    std::string listing = folder_.Path() + "/listing.json";
    std::ofstream(listing) << OkOn(device, {"tasks", "list", "--json"});
    bool login = server_->NeedsLogin();
    ToolResult judged = RunProgram("/usr/bin/python3",
                                   {TIVVEL_SERVER_JUDGE, list_, login ? DavServer::kUser : "",
                                    login ? PasswordFile(0600) : "", listing, completedDay},
                                   folder_.Path());
    EXPECT_EQ(judged.exit, 0) << judged.out << judged.err;
  }

  // Looks again and again, for at most the patience, until seen() holds.
  static bool Eventually(const std::function<bool()>& seen) {
    static const auto patience =
        tivvel::kernel::MillisecondsSetting("TIVVEL_TEST_SERVER_START_MS", std::chrono::milliseconds(30000));
    for (auto deadline = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < deadline;) {
      if (seen()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen();
  }

  DavServer* server_ = nullptr;
  FrontServer* front_ = nullptr;   // when behind one
  std::string list_;
};
