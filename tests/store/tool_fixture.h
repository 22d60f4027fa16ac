// tivvel-pim run as a user runs it, on a store in a temporary folder, and
// python3-icalendar judging what it exports.
#pragma once
#include <regex>
#include "run_tool.h"
#include "store_fixture.h"

// The day the tests' clock says it is: complete tasks were completed on it.
constexpr const char* kToday = "2026-12-24";

class ToolTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    setenv("TIVVEL_CLOCK", "2026-12-24T23:30", 1);   // late: a day off in UTC shows
  }
  ToolResult Run(std::vector<std::string> args, const std::string& in = "/dev/null") {
    return RunTool(args, folder_, in);
  }
  // Runs a command that must succeed; its output.
  std::string Ok(std::vector<std::string> args) {
    ToolResult r = Run(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    return r.out;
  }
  std::string Add(std::vector<std::string> args) {
    args.insert(args.begin(), {"tasks", "add"});
    std::string out = Ok(args);
    return out.substr(0, out.find('\n'));
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(folder_ + "/" + name) << text; }
  // Exports the store to path and has python3-icalendar, a reader no one here
  // wrote, judge the file against the store's own listing of its tasks.
  void Export(const std::string& path, const std::string& store = "") {
    std::vector<std::string> onStore =
        store.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--store", store};
    auto with = [&](std::vector<std::string> args) {
      args.insert(args.begin(), onStore.begin(), onStore.end());
      return args;
    };
    Ok(with({"export", "--output", path}));
    std::string listing = folder_ + "/listing.json";
    std::ofstream(listing) << Ok(with({"tasks", "list", "--json"}));
    ToolResult judged = RunProgram("/usr/bin/python3", {TIVVEL_ICAL_JUDGE, path, listing, kToday}, folder_);
    EXPECT_EQ(judged.exit, 0) << judged.out << judged.err;
  }
  // The value of "name": "..." in a JSON object line.
  static std::string JsonField(const std::string& json, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(json, match, std::regex("\"" + name + "\": \"([^\"]*)\""))) return {};
    return match[1];
  }
  static std::string WithoutOids(std::string json) {
    for (size_t at = json.find("\"oid\": "); at != std::string::npos; at = json.find("\"oid\": ", at))
      json.erase(at, json.find(',', at) - at);
    return json;
  }
  static void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
};
