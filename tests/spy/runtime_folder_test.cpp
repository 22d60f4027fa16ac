// The runtime folder that holds the device's sockets: where it is, and which
// folders the endpoint refuses to listen in.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "automation/automation.h"
#include "ipc/socket.h"
#include "temp_folder.h"

using namespace tivvel;
using namespace tivvel::ipc;

namespace {

// Tries CheckRuntimeFolder on real folders with real modes, owners and links, then starts the
// automation endpoint to see that it obeys the same rules. StartAutomation learns its folder from
// TIVVEL_RUNTIME, so a test sets that variable before each start, and it stays set afterwards. A
// start that succeeds is matched by StopAutomation. ModeOf uses lstat, which describes a link
// itself and not its target.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// A socket file with nobody listening, as a process that died leaves it.
void LeaveStaleSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strcpy(a.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // Closing a bound socket does not unlink its path, so the file stays on disk.
  close(fd);
}

}  // namespace

TEST(RuntimeFolder, ComesFromTheEnvironmentThenXdgThenTmp) {
  setenv("TIVVEL_RUNTIME", "/run/here", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(RuntimeFolderPath(), "/run/here");
  setenv("TIVVEL_RUNTIME", "", 1);
  EXPECT_EQ(RuntimeFolderPath(), "/run/user/7/tivvel");
  // With neither variable naming a folder, the effective uid goes into the /tmp name, which keeps
  // the folders of two users apart.
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(RuntimeFolderPath(), "/tmp/tivvel-" + std::to_string(geteuid()));
}

TEST(RuntimeFolder, AMissingFolderIsMadePrivate) {
  TempFolder t;
  std::string folder = t.Path() + "/tivvel";
  std::string error;
  // With create false a missing folder is an error, not something to make.
  EXPECT_FALSE(CheckRuntimeFolder(folder, false, error));
  EXPECT_NE(error.find("no device process is running"), std::string::npos) << error;
  umask(0);   // even under a permissive umask
  ASSERT_TRUE(CheckRuntimeFolder(folder, true, error)) << error;
  EXPECT_EQ(ModeOf(folder) & 07777, 0700u);
  // Only the last folder of the path is made; a missing parent is a failure.
  EXPECT_FALSE(CheckRuntimeFolder(t.Path() + "/no/such/parent", true, error));
}

TEST(RuntimeFolder, UnsafeFoldersAreRefusedWithTheReason) {
  TempFolder t;
  std::string open = t.Path() + "/open", searchable = t.Path() + "/searchable", link = t.Path() + "/link",
              file = t.Path() + "/file", good = t.Path() + "/good";
  mkdir(open.c_str(), 0700);
  // chmod ignores the umask, which could strip bits from a mode given to mkdir.
  chmod(open.c_str(), 0755);
  mkdir(searchable.c_str(), 0700);
  // Others get the search bit alone here, and even that counts as open.
  chmod(searchable.c_str(), 0701);
  mkdir(good.c_str(), 0700);
  // The target would pass on its own, so the refusal is about the link.
  symlink(good.c_str(), link.c_str());
  std::ofstream(file) << "x";
  struct Case {
    std::string folder;
    const char* reason;
  } cases[] = {
      {open, "open to other users (mode 0755)"},
      {searchable, "open to other users (mode 0701)"},
      {link, "symbolic link"},
      {file, "not a folder"},
  };
  for (auto& c : cases) {
    // Asking for creation must not soften the check: what already exists under the name is judged
    // the same way.
    for (bool create : {false, true}) {
      std::string error;
      EXPECT_FALSE(CheckRuntimeFolder(c.folder, create, error)) << c.folder;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  std::string error;
  EXPECT_TRUE(CheckRuntimeFolder(good, false, error)) << error;
  // The endpoint refuses to start there, and leaves nothing behind.
  setenv("TIVVEL_RUNTIME", open.c_str(), 1);
  EXPECT_FALSE(automation::StartAutomation(error));
  EXPECT_NE(error.find("chmod 700"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_empty(open));
}

TEST(RuntimeFolder, AFolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  TempFolder t;
  std::string theirs = t.Path() + "/theirs";
  // The mode is the accepted one, which leaves the owner as the only ground for refusal.
  mkdir(theirs.c_str(), 0700);
  ASSERT_EQ(chown(theirs.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::string error;
  EXPECT_FALSE(CheckRuntimeFolder(theirs, true, error));
  EXPECT_NE(error.find("belongs to another user (uid " + std::to_string(nobody->pw_uid) + ")"), std::string::npos)
      << error;
  setenv("TIVVEL_RUNTIME", theirs.c_str(), 1);
  EXPECT_FALSE(automation::StartAutomation(error));
  EXPECT_TRUE(std::filesystem::is_empty(theirs));
}

TEST(RuntimeFolder, TheSocketIsPrivateAndGoesAwayOnStop) {
  TempFolder t;
  setenv("TIVVEL_RUNTIME", t.Path().c_str(), 1);
  std::string error;
  ASSERT_TRUE(automation::StartAutomation(error)) << error;
  // The socket's name is derived from the pid, and LiveSocketPids below reports that same pid.
  std::string path = SocketPath(t.Path(), getpid());
  unsigned mode = ModeOf(path);
  EXPECT_TRUE(S_ISSOCK(mode));
  EXPECT_EQ(mode & 0777, 0600u);
  EXPECT_EQ(LiveSocketPids(t.Path()), std::vector<int>{getpid()});
  automation::StopAutomation();
  EXPECT_FALSE(std::filesystem::exists(path));
  automation::StopAutomation();   // twice is harmless
}

TEST(RuntimeFolder, StaleSocketsAreRemovedAndLiveOnesKept) {
  TempFolder t;
  setenv("TIVVEL_RUNTIME", t.Path().c_str(), 1);
  // Pids above the kernel's largest, so that no live process has them.
  std::string stale = t.Path() + "/4194305.spy", notSocket = t.Path() + "/4194306.spy",
              other = t.Path() + "/notes.txt", live = t.Path() + "/4194307.spy";
  LeaveStaleSocket(stale);
  // The name ends in .spy like a socket's, but this is an ordinary file, so the clean-up must look
  // at the file type and not just the name.
  std::ofstream(notSocket) << "x";
  std::ofstream(other) << "x";
  std::string error;
  // The listener has to stay in scope until the end of the test, because its open descriptor is
  // what makes this socket live.
  Fd listener = Listen(live, error);
  ASSERT_TRUE(listener) << error;
  ASSERT_TRUE(automation::StartAutomation(error)) << error;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(notSocket));
  EXPECT_TRUE(std::filesystem::exists(other));
  // 4194307 is listed though no process has that pid: a socket is live because something listens
  // on it. The expected order is ascending.
  EXPECT_EQ(LiveSocketPids(t.Path()), (std::vector<int>{getpid(), 4194307}));
  automation::StopAutomation();
}
