// tivvel-spy against the built sample program, as a shell script would use
// it: separate processes, a private runtime folder, exit codes and JSON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipc/json.h"
#include "kernel/utf.h"
#include "temp_folder.h"

using tivvel::ipc::json::Value;

namespace {

// Runs the spy and the sample as real child processes and judges them by exit code, stdout and
// stderr. SetUp points both at a temporary folder through environment variables that the forked
// children inherit. Spawn forks and executes a program, Spy waits for one command to end and
// collects its Result, and StartSample polls through Spy until the new program answers. Windows
// parses the dump that Find searches; Find returns a pointer into that Value, so the Value must
// outlive it and must not be assigned anew while the pointer is in use.
struct Result {
  int code = -1;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SpyEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TIVVEL_RUNTIME", (folder_.Path() + "/runtime").c_str(), 1);
    setenv("TIVVEL_DISPLAY", "headless", 1);
    setenv("TIVVEL_STORE", (folder_.Path() + "/pim.sqlite").c_str(), 1);
  }
  // Ends the samples a test left running and reaps them before folder_ is destroyed. WaitForExit
  // takes its pid off the list, so a process that was already reaped gets no second signal.
  void TearDown() override {
    for (pid_t pid : samples_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }

  // Runs a program with the arguments given; its output goes to files.
  pid_t Spawn(const char* program, const std::vector<std::string>& args, const std::string& out,
              const std::string& err, const std::string& folder = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      // The child changes folder before it opens the files, so relative paths are taken from the
      // new folder.
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      dup2(e, 2);
      // The pointers lead into program and args, which stay alive until execv replaces the
      // process; execv needs the null pointer at the end.
      std::vector<char*> argv{const_cast<char*>(program)};
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program, argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
      // the test process.
      _exit(127);
    }
    return pid;
  }

  // Each call truncates the same two output files, so calls must not overlap. They are read after
  // waitpid, when the output is complete. A spy ended by a signal gives code -1.
  Result Spy(const std::vector<std::string>& args, const std::string& folder = {}) {
    std::string out = folder_.Path() + "/spy.out", err = folder_.Path() + "/spy.err";
    pid_t pid = Spawn(TIVVEL_SPY, args, out, err, folder);
    int status = 0;
    waitpid(pid, &status, 0);
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  // Starts the sample and waits until it answers.
  pid_t StartSample() {
    std::string n = std::to_string(samples_.size());
    pid_t pid = Spawn(SPY_SAMPLE, {}, folder_.Path() + "/sample" + n + ".out", folder_.Path() + "/sample" + n + ".err");
    samples_.push_back(pid);
    // At most 400 tries with 50 ms between them, so 20 seconds of sleeping plus the spy's own run
    // time. The pid is named so that a sample started earlier cannot answer for this one.
    for (int i = 0; i < 400; ++i) {
      if (Spy({"--pid", std::to_string(pid), "idle"}).code == 0) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Recorded without leaving the function, because a fatal assertion cannot be used where a
    // value is returned.
    ADD_FAILURE() << "the sample never answered: " << ReadFile(folder_.Path() + "/sample" + n + ".err");
    return pid;
  }

  // Waits for a sample to end and gives its exit code.
  int WaitForExit(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    std::erase(samples_, pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Options go before the command: {"--pid", "12"} becomes "--pid 12 windows".
  Value Windows(const std::vector<std::string>& options = {}) {
    auto args = options;
    args.push_back("windows");
    Result r = Spy(args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string error;
    auto v = tivvel::ipc::json::Parse(r.out, error);
    EXPECT_TRUE(v) << error << ": " << r.out;
    return v.value_or(Value{});
  }

  // Anything on stderr is a failure too, even with exit code 0.
  void Ok(const std::vector<std::string>& args) {
    Result r = Spy(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }

  TempFolder folder_;
  // Samples started and not yet reaped. The size also numbers the output files: the first sample
  // writes sample0.out.
  std::vector<pid_t> samples_;
};

// The first visible window of the class in dump order. An empty text matches any text, and null
// means that no window matched.
const Value* Find(const Value& state, std::u16string_view cls, std::u16string_view text = {}) {
  for (const auto& w : state.Get("windows")->array)
    if (w.Get("class")->string == cls && (text.empty() || w.Get("text")->string == text) &&
        w.Get("visible")->boolean)
      return &w;
  return nullptr;
}

// The rect is left, top, right, bottom: {10, 20, 50, 41} gives "30" and "30", the half pixel being
// dropped.
std::vector<std::string> Center(const Value& window) {
  const auto& r = window.Get("rect")->array;
  return {std::to_string((*r[0].Integer() + *r[2].Integer()) / 2), std::to_string((*r[1].Integer() + *r[3].Integer()) / 2)};
}

// Sends nothing itself: it appends X and Y to a command that the caller runs later, perhaps more
// than once.
void Tap(std::vector<std::string>& command, const Value& window) {
  for (auto& c : Center(window)) command.push_back(c);
}

std::vector<std::u16string> Rows(const Value& list) {
  std::vector<std::u16string> rows;
  for (const auto& item : list.Get("items")->array) rows.push_back(item.Get("text")->string);
  return rows;
}

}  // namespace

TEST_F(SpyEndToEnd, DumpTapARowAndTypeIntoADialog) {
  StartSample();
  Value state = Windows();
  const Value* list = Find(state, u"LISTBOX");
  ASSERT_NE(list, nullptr) << "no list box in the dump";
  EXPECT_EQ(Rows(*list), (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));
  EXPECT_EQ(list->Get("items")->array[2].Get("data")->Integer(), 30);
  EXPECT_EQ(list->Get("selected")->Integer(), -1);
  const Value* main = Find(state, u"SpySample");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(state.Get("foreground")->Integer(), main->Get("hwnd")->Integer());

  // The second row, by its height from the dump.
  int64_t top = *list->Get("rect")->array[1].Integer(), height = *list->Get("itemHeight")->Integer();
  // With a top of 100 and rows 16 high this is 100 + 16 + 8 = 124, the middle of the second row.
  Ok({"tap", "30", std::to_string(top + height + height / 2)});
  state = Windows();
  EXPECT_EQ(Find(state, u"LISTBOX")->Get("selected")->Integer(), 1);
  EXPECT_NE(Find(state, u"SpySample", u"Selected: beta"), nullptr);

  std::vector<std::string> tapAdd{"tap"};
  Tap(tapAdd, *Find(state, u"BUTTON", u"Add"));
  Ok(tapAdd);
  state = Windows();
  const Value* dialog = Find(state, u"#32770", u"Add a row");
  ASSERT_NE(dialog, nullptr) << "the dialog did not open";
  // UTF-8 with a two-byte letter, a four-byte character that takes a surrogate pair in UTF-16, and
  // quotes that JSON has to escape, so each conversion on the way is exercised.
  Ok({"type", "caf\xC3\xA9 \xF0\x9F\x98\x80 \"quoted\""});
  state = Windows();
  const Value* edit = Find(state, u"EDIT");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Get("text")->string, u"caf\u00e9 \U0001F600 \"quoted\"");
  EXPECT_EQ(state.Get("focus")->Integer(), edit->Get("hwnd")->Integer());
  Ok({"key", "Enter"});
  state = Windows();
  EXPECT_EQ(Find(state, u"#32770"), nullptr);
  EXPECT_EQ(Rows(*Find(state, u"LISTBOX")).back(), u"caf\u00e9 \U0001F600 \"quoted\"");
}

TEST_F(SpyEndToEnd, AnswerAMessageBoxByTappingItsButtons) {
  pid_t sample = StartSample();
  std::vector<std::string> tapQuit{"tap"};
  // The dump is a temporary that lives until the end of this statement; Tap has copied the numbers
  // out as strings by then.
  Tap(tapQuit, *Find(Windows(), u"BUTTON", u"Quit"));
  // No comes first because Yes ends the sample. The second round taps the same stored point, so
  // Quit must not have moved.
  for (const char16_t* answer : {u"No", u"Yes"}) {
    Ok(tapQuit);
    Value state = Windows();
    const Value* box = Find(state, u"#32770", u"Sample");
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_NE(Find(state, u"STATIC", u"Quit the sample?"), nullptr);
    const Value* button = nullptr;
    // Matched by parent handle, so that only a child of this box is taken.
    for (const auto& w : state.Get("windows")->array)
      if (w.Get("parent")->Integer() == box->Get("hwnd")->Integer() && w.Get("text")->string == answer)
        button = &w;
    ASSERT_NE(button, nullptr);
    std::vector<std::string> tap{"tap"};
    Tap(tap, *button);
    // Answered even when the answer ends the program.
    Result r = Spy(tap);
    EXPECT_EQ(r.code, 0) << r.err;
    if (std::u16string_view(answer) == u"No") {
      EXPECT_NE(Find(Windows(), u"SpySample", u"Kept"), nullptr);
    }
  }
  // WaitForExit gives -1 for a process ended by a signal, so 3 shows that the sample exited by
  // itself.
  EXPECT_EQ(WaitForExit(sample), 3);
  // Its socket went with it.
  Result r = Spy({"idle"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no device process is running"), std::string::npos) << r.err;
}

TEST_F(SpyEndToEnd, TheProcessInFrontIsTheDefault) {
  pid_t first = StartSample();
  pid_t second = StartSample();
  // The program started last came up in front.
  Value state = Windows();
  ASSERT_FALSE(state.Get("windows")->array.empty());
  EXPECT_EQ(state.Get("windows")->array[0].Get("pid")->Integer(), second);
  // With two processes running and neither in front, the spy has no default to choose and must ask
  // for a pid.
  Ok({"foreground", "none"});
  Result r = Spy({"windows"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("pick one with --pid"), std::string::npos) << r.err;
  EXPECT_EQ(Windows({"--pid", std::to_string(first)}).Get("foreground")->Integer(), 0);
}

TEST_F(SpyEndToEnd, ExitCodesSayWhatWentWrong) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;   // on stderr (stdout for --help)
  } cases[] = {
      {{"--help"}, 0, "usage: tivvel-spy"},
      {{}, 2, "no command given"},
      {{"tap", "1"}, 2, "usage: tap X Y"},
      {{"key", "NoSuchKey"}, 2, "usage: key KEY"},
      {{"frobnicate"}, 2, "unknown command"},
      {{"--pid"}, 2, "--pid needs a process id"},
      {{"--pid", "x", "idle"}, 2, "--pid needs a process id"},
      {{"--verbose", "idle"}, 2, "unknown option"},
      {{"idle"}, 1, "no device process is running"},
  };
  // These run before any sample is started, which the last case relies on.
  for (auto& c : cases) {
    Result r = Spy(c.args);
    EXPECT_EQ(r.code, c.code) << c.message;
    EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.message), std::string::npos) << r.out << r.err;
  }
  pid_t sample = StartSample();
  // No sample in this test's folder has that pid, so the error is about connecting and not about
  // finding no process at all.
  Result r = Spy({"--pid", std::to_string(sample + 100000), "idle"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot connect"), std::string::npos) << r.err;
  r = Spy({"ok"});   // the sample shows no ok button
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no ok button"), std::string::npos) << r.err;
}

TEST_F(SpyEndToEnd, TheSocketOfAKilledProcessIsClearedAway) {
  pid_t sample = StartSample();
  std::string socket = folder_.Path() + "/runtime/" + std::to_string(sample) + ".spy";
  ASSERT_TRUE(std::filesystem::exists(socket));
  // SIGKILL cannot be caught, so the sample has no chance to remove its socket. Waiting for it
  // makes sure the process is gone before the spy looks.
  kill(sample, SIGKILL);
  WaitForExit(sample);
  ASSERT_TRUE(std::filesystem::exists(socket));   // nobody removed it
  Result r = Spy({"windows"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no device process is running"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST_F(SpyEndToEnd, AScreenshotGoesWhereTheSpyWasAskedFromItsOwnFolder) {
  StartSample();
  std::string shots = folder_.Path() + "/shots";
  std::filesystem::create_directory(shots);
  // The sample was started in the test's own folder and the spy runs in shots, so the relative
  // name shows whose folder counts.
  Result r = Spy({"screenshot", "screen.png"}, shots);
  ASSERT_EQ(r.code, 0) << r.err;
  std::string png = ReadFile(shots + "/screen.png");
  // 24 bytes reach the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type, 4 of
  // width and 4 of height. Both sizes are big-endian, so 0xf0 is 240 and 0x0140 is 320.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The whole screen: the image header's width and height.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\xf0\0\0\x01\x40", 8));
  r = Spy({"screenshot", "/nonexistent-folder/screen.png"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("/nonexistent-folder/screen.png"), std::string::npos) << r.err;
}
