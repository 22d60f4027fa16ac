// A tivvel-spy command whose action ends Tivvel: the command succeeds as soon
// as Tivvel has ended, and Tivvel ends at once, whether it ends through its
// message loop (Tools > Exit) or from inside a box (OK on the start-up
// "Warning"; the bad store tests press Enter there).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "ipc/json.h"
#include "temp_folder.h"
#include "trust/process.h"

namespace {

using tivvel::ipc::json::Value;

class EndingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIVVEL_DISPLAY", "headless", 1);
    ASSERT_EQ(mkdir((folder_ + "/run").c_str(), 0700), 0);
    setenv("TIVVEL_RUNTIME", (folder_ + "/run").c_str(), 1);
  }

  trust::Output Spy(pid_t tivvel, std::vector<std::string> args) {
    args.insert(args.begin(), {TIVVEL_SPY_PATH, "--pid", std::to_string(tivvel)});
    return trust::Run(args, folder_);
  }

  // What Tivvel shows once a window of the class is up; nullopt if it never is.
  std::optional<Value> Shown(pid_t tivvel, const std::string& windowClass) {
    for (int tries = 0; tries < 500; ++tries) {
      trust::Output windows = Spy(tivvel, {"windows"});
      if (windows.code == 0 && windows.out.find("\"class\":\"" + windowClass + "\"") != std::string::npos) {
        std::string error;
        return tivvel::ipc::json::Parse(windows.out, error);
      }
      usleep(20000);
    }
    return std::nullopt;
  }

  // The centre of the visible window or menu item that matches, as tap arguments.
  static std::vector<std::string> TapOn(const Value& state, std::u16string_view text) {
    auto centre = [](const Value& rect) {
      return std::vector<std::string>{"tap", std::to_string((*rect.array[0].Integer() + *rect.array[2].Integer()) / 2),
                                      std::to_string((*rect.array[1].Integer() + *rect.array[3].Integer()) / 2)};
    };
    for (const auto& w : state.Get("windows")->array) {
      if (!w.Get("visible")->boolean) continue;
      if (w.Get("text")->string == text && w.Get("class")->string == u"BUTTON") return centre(*w.Get("rect"));
      if (const Value* items = w.Get("items"))
        for (const auto& item : items->array)
          if (item.Get("text") && item.Get("text")->string == text && item.Get("rect")) return centre(*item.Get("rect"));
    }
    return {};
  }

  // Taps the last step, which ends Tivvel: tivvel-spy succeeds, and Tivvel
  // has ended (with 0) by the time it returns.
  void ExpectTheTapEndsTivvel(pid_t tivvel, const std::vector<std::string>& tap) {
    ASSERT_FALSE(tap.empty());
    trust::Output spy = Spy(tivvel, tap);
    EXPECT_EQ(spy.code, 0);
    EXPECT_EQ(trust::WaitAtMost(tivvel, 10), 0);
  }

  TempFolder temp_;
  const std::string& folder_ = temp_.Path();
};

TEST_F(EndingTest, ToolsExit) {
  setenv("TIVVEL_STORE", (folder_ + "/pim.sqlite").c_str(), 1);
  pid_t tivvel = trust::Spawn({TIVVEL_PATH});
  auto state = Shown(tivvel, "TIVVEL");
  ASSERT_TRUE(state);
  const Value* tools = nullptr;
  for (const auto& w : state->Get("windows")->array)
    if (w.Get("class")->string == u"menu_worker") tools = &w.Get("buttons")->array[0];
  ASSERT_NE(tools, nullptr);
  const auto& r = tools->Get("rect")->array;
  ASSERT_EQ(Spy(tivvel, {"tap", std::to_string((*r[0].Integer() + *r[2].Integer()) / 2),
                         std::to_string((*r[1].Integer() + *r[3].Integer()) / 2)})
                .code,
            0);
  state = Shown(tivvel, "#32768");
  ASSERT_TRUE(state);
  ExpectTheTapEndsTivvel(tivvel, TapOn(*state, u"Exit"));
}

TEST_F(EndingTest, OkOnTheStartUpWarning) {
  std::string store = folder_ + "/not-a-store.sqlite";
  ASSERT_TRUE(trust::Run({"/bin/sh", "-c", "printf 'not a store' > " + store}, folder_).code == 0);
  setenv("TIVVEL_STORE", store.c_str(), 1);
  pid_t tivvel = trust::Spawn({TIVVEL_PATH});
  auto state = Shown(tivvel, "#32770");
  ASSERT_TRUE(state);
  ExpectTheTapEndsTivvel(tivvel, TapOn(*state, u"OK"));
}

}  // namespace
