// tivvel-pim's progress line: drawn on a terminal (here the pseudo-terminal
// of util-linux's script), cleared at the end, and never written elsewhere.
#include "tool_fixture.h"

class ProgressToolTest : public ToolTest {
 public:
  void SetUp() override {
    ToolTest::SetUp();
    setenv("TIVVEL_PROGRESS_MS", "0", 1);  // a line from the first step on
    std::string lines;
    for (int i = 0; i < 300; ++i) lines += "task " + std::to_string(i) + " +Home due:2026-12-31\n";
    Write("many.txt", lines);
  }
  // What the terminal shows of tivvel-pim run with args.
  std::string OnTerminal(const std::vector<std::string>& args) {
    std::string command = "'" + std::string(TIVVEL_PIM_PATH) + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    ToolResult r = RunProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, folder_);
    EXPECT_EQ(r.exit, 0) << r.out << r.err;
    return r.out;
  }
};

TEST_F(ProgressToolTest, ALineOnATerminalAndNothingElsewhere) {
  std::string shown = OnTerminal({"import", "--from", "todo.txt", folder_ + "/many.txt"});
  EXPECT_NE(shown.find("importing: 1 of 300 tasks (0%)"), std::string::npos) << shown.substr(0, 200);
  EXPECT_NE(shown.find("importing: 300 of 300 tasks (100%)\r\033[Kimported 300 tasks"), std::string::npos);

  shown = OnTerminal({"backup", folder_ + "/backup.sqlite"});
  size_t line = shown.find("backing up: ");
  ASSERT_NE(line, std::string::npos) << shown;
  EXPECT_NE(shown.find("(100%)\r\033[Kbacked up", line), std::string::npos) << shown;

  shown = OnTerminal({"export", "--to", "todo.txt", "--output", folder_ + "/out.txt"});
  EXPECT_NE(shown.find("exporting: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("(100%)\r\033[K"), std::string::npos) << shown;

  // Standard error a file, as for a script: no line at all.
  for (std::vector<std::string> args : {std::vector<std::string>{"import", "--from", "todo.txt", folder_ + "/many.txt"},
                                        {"backup", "--force", folder_ + "/backup.sqlite"},
                                        {"export", "--output", folder_ + "/out.ics"}}) {
    ToolResult r = Run(args);
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "") << args[0];
  }
}
