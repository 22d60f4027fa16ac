// tivvel-pim backup and restore, as a user runs them: what each refuses, the
// files they leave, and what the store holds after.
#include <sys/stat.h>
#include "tool_fixture.h"

class BackupToolTest : public ToolTest {
 public:
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  std::string Listing(const std::string& store) { return Ok({"--store", store, "tasks", "list", "--json"}); }
};

TEST_F(BackupToolTest, ABackupIsAStoreOfItsOwnAndReplacesAFileOnlyWhenForced) {
  Add({"Pay rent", "--due", "2026-12-31", "--categories", "Home", "--note", "by transfer"});
  Add({"Done", "--complete"});
  std::string backup = folder_ + "/backup.sqlite";
  umask(0);  // the backup holds the tasks: 0600 whatever the umask
  ToolResult made = Run({"backup", backup});
  umask(022);
  EXPECT_EQ(made.exit, 0) << made.err;
  EXPECT_EQ(made.err, "");  // no progress line when stderr is no terminal
  EXPECT_EQ(Mode(backup), 0600u);
  EXPECT_EQ(Listing(backup), Listing(path_));

  std::string before = ReadBytes(backup);
  Add({"later"});
  ToolResult refused = Run({"backup", backup});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("exists (--force replaces it)"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(backup), before);
  EXPECT_EQ(Run({"backup", backup, "--force"}).exit, 0);
  EXPECT_EQ(Listing(backup), Listing(path_));

  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"backup", path_, "--force"}, "is the store itself"},
      {{"--store", folder_ + "/none.sqlite", "backup", folder_ + "/b2.sqlite"}, "no store at"},
      {{"backup", folder_ + "/no/such/folder/b.sqlite"}, "cannot write"},
  };
  for (const Case& c : cases) {
    ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.sqlite"));  // a backup makes no store
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/b2.sqlite"));
  for (const auto& entry : std::filesystem::directory_iterator(folder_))  // no part-made copy left
    EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
}

TEST_F(BackupToolTest, RestoreChecksTheFileAndKeepsTheStoreAsItWas) {
  std::string kept = Add({"kept", "--importance", "high"});
  Add({"gone"});
  std::string backup = folder_ + "/backup.sqlite";
  Ok({"backup", backup});
  std::string backedUp = Listing(path_);
  Ok({"tasks", "delete", kept});
  std::string later = Add({"made later"});
  std::string beforeRestore = Listing(path_);
  std::string fileBytes = ReadBytes(backup);

  ToolResult restored = Run({"restore", backup});
  EXPECT_EQ(restored.exit, 0) << restored.err;
  EXPECT_NE(restored.out.find(path_ + ".before-restore"), std::string::npos) << restored.out;
  EXPECT_EQ(Listing(path_), backedUp);
  EXPECT_EQ(Listing(path_ + ".before-restore"), beforeRestore);
  EXPECT_EQ(Mode(path_ + ".before-restore"), 0600u);
  EXPECT_EQ(ReadBytes(backup), fileBytes);                 // the file restored from is only read
  EXPECT_GT(std::stoi(Add({"after"})), std::stoi(later));  // no oid handed out twice
  // The trash is the backup's too: "kept", deleted after the backup, is back
  // among the tasks and no longer in the trash as well.
  EXPECT_EQ(Ok({"trash", "list"}), "");
  EXPECT_EQ(Run({"trash", "restore", kept}).exit, 1);

  // Not a store: refused, the store and the kept copy untouched.
  Write("notes.txt", "just text\n");
  Write("empty", "");
  std::string listing = Listing(path_);
  std::string keptBytes = ReadBytes(path_ + ".before-restore");
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {
      {folder_ + "/notes.txt", "notes.txt is not a task store"},
      {folder_ + "/empty", "empty is not a task store"},
      {folder_ + "/missing.sqlite", "No such file"},
      {folder_, "is not a regular file"},
      {path_, "is the store itself"},
  };
  for (const Case& c : cases) {
    ToolResult r = Run({"restore", c.file});
    EXPECT_EQ(r.exit, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".restore-"), std::string::npos) << "names the file given, not the copy: " << r.err;
  }
  EXPECT_EQ(Listing(path_), listing);
  EXPECT_EQ(ReadBytes(path_ + ".before-restore"), keptBytes);
  for (const auto& entry : std::filesystem::directory_iterator(folder_))  // no checked copy left
    EXPECT_EQ(entry.path().filename().string().find(".restore-"), std::string::npos) << entry.path();
}
