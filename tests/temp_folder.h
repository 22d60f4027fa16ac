// A private temporary folder, removed with everything in it afterwards, even
// where a test took its own rights away from a folder inside it.
//
// Every folder of a test process lies in one root folder of that process,
// removed when the process exits. A death test's child inherits the root
// through the environment and makes its folders there: it ends through
// _exit, so neither its destructors nor its exit handlers ever run.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = Root() + "/XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    if (!path_.empty()) RemoveAll(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  static void RemoveAll(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
  }

  static const std::string& Root() {
    static const std::string root = [] {
      constexpr const char* kVariable = "TIVVEL_TEST_ROOT";
      struct stat st {};
      // Not another user's: a test rerun as another user makes a root of its own.
      if (const char* inherited = getenv(kVariable);
          inherited && stat(inherited, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
        return std::string(inherited);
      char pattern[] = "/tmp/tivvel-test-XXXXXX";
      if (!mkdtemp(pattern)) return std::string("/tmp");
      // Others may pass through (tests that run a part as another user) but not list it.
      chmod(pattern, 0711);
      setenv(kVariable, pattern, 1);
      static const pid_t owner = getpid();
      static const std::string made = pattern;
      atexit([] {
        if (getpid() == owner) RemoveAll(made);
      });
      return std::string(pattern);
    }();
    return root;
  }

  std::string path_;
};
