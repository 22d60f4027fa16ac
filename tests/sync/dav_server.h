// A CalDAV server for a test: Radicale (with users and Basic auth, rights
// from a file, and TLS when asked; or trusting the user a front names) or
// Xandikos (no auth of its own), started on 127.0.0.1 on a free port with its storage in
// a temporary folder, and stopped with the object.
//
// Start waits until the server takes connections, looking every few
// milliseconds, for at most TIVVEL_TEST_SERVER_START_MS (default 30000).
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "sync/server_process.h"

enum class ServerKind { kRadicale, kXandikos };

inline const char* ServerName(ServerKind kind) { return kind == ServerKind::kRadicale ? "Radicale" : "Xandikos"; }

// Runs program with args to its end, its output into log; the exit status.
inline int RunQuietly(const std::vector<std::string>& args, const std::string& log) {
  pid_t pid = SpawnLogged(args, log, /*ownGroup=*/false);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DavServer {
 public:
  static constexpr const char* kUser = "alice";
  static constexpr const char* kPassword = "wonderland-7";

  // folder: a temporary folder the server may fill. largestBody: the
  // largest request Radicale takes (0: its default). behindFront: reached
  // through a front that checks the login (FrontServer), so a client logs in
  // whichever server it is; Radicale then checks no password and takes the
  // user from the X-Remote-User header the front sets.
  DavServer(ServerKind kind, std::string folder, bool tls = false, size_t largestBody = 0, bool behindFront = false)
      : kind_(kind), folder_(std::move(folder)), tls_(tls), largestBody_(largestBody), behindFront_(behindFront) {}
  DavServer(const DavServer&) = delete;
  DavServer& operator=(const DavServer&) = delete;

  // Starts the server; false (and a test failure naming its log) when it
  // does not come up.
  bool Start() {
    for (int attempt = 0; attempt < 3; ++attempt) {   // another test may take the free port first
      port_ = ServerProcess::FreePort();
      if (!port_) break;
      if (Launch() && process_.WaitListening(port_)) return true;
      Stop();
    }
    ADD_FAILURE() << ServerName(kind_) << " did not start; its log:\n" << Log();
    return false;
  }

  // Killed outright: Radicale at times ignores a SIGTERM that comes while it
  // is still starting, and a test server has nothing to save.
  void Stop() { process_.Stop(); }

  ServerKind Kind() const { return kind_; }
  bool NeedsLogin() const { return kind_ == ServerKind::kRadicale || behindFront_; }
  std::string Root() const { return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Where the user's task lists are made.
  std::string Home() const { return Root() + (kind_ == ServerKind::kRadicale ? "alice/" : "user/calendars/"); }
  // The certificate a TLS server shows (its own CA), for --ca-file.
  std::string Certificate() const { return folder_ + "/server.crt"; }
  std::string Log() const {
    std::ifstream file(folder_ + "/server.log");
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Makes a calendar collection named name in the user's home holding the
  // given components ("VTODO", "VEVENT"), through curl and the server's
  // MKCALENDAR; its URL.
  std::string MakeCalendar(const std::string& name, const std::vector<std::string>& components = {"VTODO"}) {
    std::string comps;
    for (const auto& c : components) comps += "<C:comp name=\"" + c + "\"/>";
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><C:mkcalendar xmlns:D=\"DAV:\" "
                       "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop><D:displayname>" + name +
                       "</D:displayname><C:supported-calendar-component-set>" + comps +
                       "</C:supported-calendar-component-set></D:prop></D:set></C:mkcalendar>";
    std::string url = Home() + name + "/";
    std::vector<std::string> args = {"/usr/bin/curl", "-sf", "-X", "MKCALENDAR", "-H", "Content-Type: text/xml",
                                     "--data", body, url};
    if (NeedsLogin()) args.insert(args.end() - 1, {"-u", std::string(kUser) + ":" + kPassword});
    if (behindFront_) args.insert(args.end() - 1, {"-H", std::string("X-Remote-User: ") + kUser});
    if (tls_) args.insert(args.end() - 1, {"--cacert", Certificate()});
    EXPECT_EQ(RunQuietly(args, folder_ + "/curl.log"), 0) << "MKCALENDAR " << url;
    return url;
  }

  // Makes a Radicale collection of the user read-only for the user (or
  // writable again): its items are answered 403 on every write from the next
  // request on (Radicale reads its rights file at each request).
  void ReadOnly(const std::string& collection, bool readOnly = true) {
    std::ofstream rights(folder_ + "/rights", std::ios::trunc);
    if (readOnly)
      rights << "[read-only]\nuser: .+\ncollection: {user}/" << collection << "\npermissions: r\n";
    // As Radicale's owner_only: the root to read, the user's own to change.
    rights << "[root]\nuser: .+\ncollection:\npermissions: R\n"
           << "[principal]\nuser: .+\ncollection: {user}\npermissions: RW\n"
           << "[collections]\nuser: .+\ncollection: {user}/[^/]+\npermissions: rw\n";
  }

  // The folder of a Radicale collection of the user, where items may be
  // put as files.
  std::string RadicaleFolder(const std::string& collection) const {
    return folder_ + "/storage-" + std::to_string(port_) + "/collection-root/" + kUser + "/" + collection;
  }
  // The folder of a Xandikos collection (a git working tree), where a test
  // may put what no client could.
  std::string XandikosFolder(const std::string& collection) const {
    return folder_ + "/storage-" + std::to_string(port_) + "/user/calendars/" + collection;
  }

 private:
  bool Launch() {
    std::string storage = folder_ + "/storage-" + std::to_string(port_);
    std::vector<std::string> args;
    if (kind_ == ServerKind::kRadicale) {
      if (!behindFront_) std::ofstream(folder_ + "/users") << kUser << ":" << kPassword << "\n";
      std::ofstream config(folder_ + "/radicale.conf");
      config << "[server]\nhosts = 127.0.0.1:" << port_ << "\n";
      if (largestBody_) config << "max_content_length = " << largestBody_ << "\n";
      if (tls_) {
        if (!MadeCertificate()) return false;
        config << "ssl = True\ncertificate = " << Certificate() << "\nkey = " << folder_ << "/server.key\n";
      }
      ReadOnly("", false);
      config << "[rights]\ntype = from_file\nfile = " << folder_ << "/rights\n";
      if (behindFront_)
        config << "[auth]\ntype = http_x_remote_user\n";
      else
        config << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << folder_ << "/users\nhtpasswd_encryption = plain\n";
      config << "[storage]\nfilesystem_folder = " << storage << "\n[logging]\nlevel = warning\n";
      config.close();
      args = {"/usr/bin/radicale", "--config", folder_ + "/radicale.conf"};
    } else {
      args = {"/usr/bin/xandikos", "--defaults", "-d", storage, "-l", "127.0.0.1", "-p", std::to_string(port_)};
    }
    return process_.Spawn(args, folder_ + "/server.log");
  }

  // A self-signed certificate for 127.0.0.1, made by openssl.
  bool MadeCertificate() {
    if (access(Certificate().c_str(), R_OK) == 0) return true;
    return RunQuietly({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", folder_ + "/server.key",
                       "-out", Certificate()},
                      folder_ + "/openssl.log") == 0;
  }

  ServerKind kind_;
  std::string folder_;
  bool tls_;
  size_t largestBody_;
  bool behindFront_;
  int port_ = 0;
  ServerProcess process_;
};
