// tivvel-pim's sync commands run as a user runs them, with their own
// configuration folder and store in a temporary folder, against a server
// started for the test.
#pragma once
#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "store/run_tool.h"
#include "sync/dav_server.h"
#include "sync/front_server.h"
#include "temp_folder.h"

class SyncToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (folder_.Path() + "/config").c_str(), 1);
    setenv("TIVVEL_STORE", (folder_.Path() + "/pim.sqlite").c_str(), 1);
    unsetenv("TIVVEL_SYNC_TIMEOUT_MS");
  }

  DavServer& Serve(ServerKind kind, bool tls = false, size_t largestBody = 0) {
    servers_.push_back(std::make_unique<DavServer>(kind, folder_.Path(), tls, largestBody));
    servers_.back()->Start();
    return *servers_.back();
  }
  // A server of kind behind an Apache front that asks for Digest auth (and,
  // with withoutSyncTokens, hides that the server offers sync-tokens).
  FrontServer& ServeBehindFront(ServerKind kind, bool withoutSyncTokens = false) {
    fronts_.push_back(std::make_unique<FrontServer>(kind, folder_.Path(), withoutSyncTokens));
    fronts_.back()->Start();
    return *fronts_.back();
  }

  ToolResult Run(const std::vector<std::string>& args) { return RunTool(args, folder_.Path()); }
  std::string Ok(const std::vector<std::string>& args) {
    ToolResult r = Run(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    return r.out;
  }

  // A password file of the server's user, with mode.
  std::string PasswordFile(mode_t mode, const std::string& password = DavServer::kPassword) {
    std::string path = folder_.Path() + "/password";
    std::ofstream(path, std::ios::trunc) << password << "\n";
    chmod(path.c_str(), mode);
    return path;
  }

  // "sync add NAME URL" with the login the server needs.
  ToolResult Add(const std::string& name, const std::string& url, const DavServer& server,
                 std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"sync", "add", name, url};
    if (server.NeedsLogin()) args.insert(args.end(), {"--user", DavServer::kUser, "--password-file", PasswordFile(0600)});
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  std::string ConfigFile() const { return folder_.Path() + "/config/tivvel/sync.conf"; }
  std::string Read(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  TempFolder folder_;
  std::vector<std::unique_ptr<DavServer>> servers_;
  std::vector<std::unique_ptr<FrontServer>> fronts_;
};
