// Help and the home page reach the desktop's browser; the task editor opens
// from its keys.
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "app/app_fixture.h"
#include "shell/shell.h"

using namespace tivvel;
using namespace tivvel::test;

namespace {

// An opener that writes the address it was given to a file.
std::string RecordingOpener(const std::string& folder) {
  std::string script = folder + "/opener";
  // The script appends one line per argument, so later openings add to the record. The temporary
  // stream closes at the end of this statement, so the script is complete on disk before anything
  // runs it.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " << folder << "/opened\n";
  chmod(script.c_str(), 0700);
  return script;
}

std::string Opened(const std::string& folder) {
  // Before the first opening there is no such file. The stream then yields nothing and the result
  // is an empty string, which the waiting test relies on.
  std::ifstream in(folder + "/opened");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST_F(AppTest, HelpAndTheHomePageOpenInTheBrowser) {
  // Set before the program starts, so that the first opening already goes to the recording script.
  setenv("TIVVEL_OPENER", RecordingOpener(folder).c_str(), 1);
  StartTivvel();
  d.Key("F1");
  // The script runs as a process of its own, so its record can appear some time after the key has
  // been handled.
  ASSERT_TRUE(d.WaitFor([&] { return !Opened(folder).empty(); }));
  EXPECT_NE(Opened(folder).find("tivvel.html#Main_Contents"), std::string::npos) << Opened(folder);
  // Tools, Homepage.
  automation::Snapshot s = Screen();
  const automation::WindowInfo* bar = nullptr;
  for (auto& w : s.windows)
    if (!w.buttons.empty() && w.className != u"HHTaskBar") bar = &w;
  ASSERT_NE(bar, nullptr);
  d.Tap(bar->buttons[0].rect.left + 5, (bar->buttons[0].rect.top + bar->buttons[0].rect.bottom) / 2);
  automation::Snapshot open = Screen();
  auto menus = open.All(u"#32768");
  ASSERT_EQ(menus.size(), 1u);
  const RECT& homepage = menus[0]->menuItems[4].rect;
  ASSERT_EQ(menus[0]->menuItems[4].text, u"Homepage");
  d.Tap((homepage.left + homepage.right) / 2, (homepage.top + homepage.bottom) / 2);
  // The record already holds the help address, so waiting for a non-empty file would end too soon.
  ASSERT_TRUE(d.WaitFor([&] { return Opened(folder).find("https://") != std::string::npos; }));
  // The leading newline ends the help line, which shows that the home page was recorded as a whole
  // line of its own.
  EXPECT_NE(Opened(folder).find("\nhttps://tivvel.example.org/\n"), std::string::npos) << Opened(folder);
}

TEST_F(AppTest, EnterOpensTheSelectedTaskAndInsertOrCtrlNStartANewOne) {
  LONG oid = AddTask(u"Call the plumber");
  StartTivvel();
  d.Key("Enter");
  automation::Snapshot editing = Screen();
  EXPECT_EQ(editing.Find(editing.foreground)->text, u"Task");
  d.Type(u"Call the electrician");   // the subject starts selected
  // The taskbar's ok, pressed from another thread as tivvel-spy does.
  EXPECT_TRUE(d.Run([] { return tivvel::shell::PressOkButton(); }));
  d.WaitIdle();
  EXPECT_EQ(StoredTask(oid).fields.subject, u"Call the electrician");
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the electrician"}));
  for (const char* key : {"Insert", "ctrl+n"}) {
    int before = StoredTaskCount();
    d.Key(key);
    d.Type(u"From ");
    // The string_view compares the characters; comparing key itself with the literal would compare
    // addresses.
    d.Type(std::string_view(key) == "Insert" ? u"insert" : u"keys");
    EXPECT_TRUE(d.Run([] { return tivvel::shell::PressOkButton(); }));
    d.WaitIdle();
    EXPECT_EQ(StoredTaskCount(), before + 1) << key;
  }
  EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"   Call the electrician", u"   From insert", u"   From keys"}));
}
