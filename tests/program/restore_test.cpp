// A store restored by tivvel-pim while the program runs: its list shows the
// restored tasks, with their oids, and no oid is handed out twice.
#include <string>
#include <vector>

#include "program/program_fixture.h"
#include "store/run_tool.h"

using namespace program_test;

namespace {

class RestoreTest : public ProgramTest {};

std::vector<Row> Rows() { return ReadList().rows; }

TEST_F(RestoreTest, TheRunningProgramListsTheRestoredTasks) {
  LONG a = Seed({.subject = u"a"});
  LONG b = Seed({.subject = u"b"});
  LONG c = Seed({.subject = u"c"});
  Open();
  std::string backup = folder_ + "/backup.sqlite";
  ToolResult saved = RunTool({"backup", backup}, folder_);
  ASSERT_EQ(saved.exit, 0) << saved.err;

  LONG added = RunWriter("add d 1");
  RunWriter("delete " + std::to_string(a));
  RunWriter("complete " + std::to_string(b));
  const std::vector<Row> changed = {{u"   c", c}, {u"   d", added}};
  ASSERT_TRUE(d().WaitFor([&] { return Rows() == changed; }));

  ToolResult restored = RunTool({"restore", backup}, folder_);
  ASSERT_EQ(restored.exit, 0) << restored.err;
  const std::vector<Row> original = {{u"   a", a}, {u"   b", b}, {u"   c", c}};
  EXPECT_TRUE(d().WaitFor([&] { return Rows() == original; }));
  d().Run([&] { EXPECT_EQ(Rows(), original); });

  // The deleted task's oid and that of the task made after the backup are
  // not handed out again.
  LONG next = RunWriter("add e 1");
  EXPECT_GT(next, added);
  const std::vector<Row> withNext = {{u"   a", a}, {u"   b", b}, {u"   c", c}, {u"   e", next}};
  EXPECT_TRUE(d().WaitFor([&] { return Rows() == withNext; }));
}

}  // namespace
