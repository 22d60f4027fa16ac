// A private temporary folder, removed with everything in it afterwards.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

// Makes a uniquely named folder with mkdtemp and removes it in the destructor; copying is deleted
// because a second owner would remove the folder while the first still used it.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/tivvel-spy-test-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
