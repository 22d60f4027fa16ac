// A front server for a test: Apache httpd (Debian apache2-bin) on 127.0.0.1
// on a free port, as a reverse proxy in front of a Radicale or a Xandikos it
// starts, with its own configuration and ServerRoot in a temporary folder
// and none of /etc/apache2. The front
//   - asks for Digest auth only (mod_auth_digest, an htdigest file of
//     DavServer's user), and tells the server the user it let in
//     (X-Remote-User, which Radicale then trusts; Xandikos has no login of
//     its own, so the front's is the only one);
//   - compresses every answer it sends when the client accepts gzip
//     (mod_deflate). Radicale would compress on its own, so the front reaches
//     the server through a second port of its own that asks it for no
//     encoding: what comes compressed was compressed by the front;
//   - answers a PUT of an item that Refuse names with that status
//     (mod_rewrite), until StopRefusing;
//   - with withoutSyncTokens, acts as a server that knows no RFC 6578: the
//     DAV:sync-token property is cut from every answer (mod_substitute), as is
//     sync-collection from the supported-report-set (in a DAV:report, as
//     RFC 3253 has it and Radicale sends it, or bare, as Xandikos sends it),
//     and a REPORT of Depth 0
//     is refused 403 with a DAV:supported-report error. A request body is out
//     of mod_rewrite's sight, but sync-collection is defined for Depth 0
//     only, while the reports of the ETag listing (calendar-multiget,
//     calendar-query) go with Depth 1;
//   - logs each request (AccessLog): its request line, its status, the
//     encoding and size of the body it sent, the Authorization header and
//     the Depth header.
// Stop (or the destructor) kills both servers outright.
#pragma once
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>

#include "sync/dav_server.h"
#include "sync/server_process.h"

class FrontServer {
 public:
  static constexpr const char* kRealm = "tivvel test";
  // The statuses Refuse can answer a PUT with.
  static constexpr int kRefusals[] = {409, 415, 507};

  // kind: the server behind. folder: a temporary folder the servers may fill.
  FrontServer(ServerKind kind, std::string folder, bool withoutSyncTokens = false)
      : folder_(folder + "/front"),
        withoutSyncTokens_(withoutSyncTokens),
        backend_(kind, folder, false, 0, /*behindFront=*/true) {
    std::filesystem::create_directories(folder_ + "/refused");
    // Apache started by root serves as an unprivileged user, which must read
    // the password file and see the refusals at each request.
    if (geteuid() == 0) {
      chmod(folder.c_str(), 0711);
      chmod(folder_.c_str(), 0755);
      chmod((folder_ + "/refused").c_str(), 0755);
    }
  }
  FrontServer(const FrontServer&) = delete;
  FrontServer& operator=(const FrontServer&) = delete;

  // Starts the server behind, then the front; false (and a test failure naming the
  // front's log) when either does not come up.
  bool Start() {
    if (!backend_.Start() || !WriteDigestFile()) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {   // another test may take a free port first
      port_ = ServerProcess::FreePort();
      innerPort_ = ServerProcess::FreePort();
      if (!port_ || !innerPort_) break;
      WriteConfig();
      if (process_.Spawn({"/usr/sbin/apache2", "-f", folder_ + "/httpd.conf", "-DFOREGROUND"}, folder_ + "/error.log") &&
          process_.WaitListening(port_) && process_.WaitListening(innerPort_))
        return true;
      process_.Stop();
    }
    ADD_FAILURE() << "the front (Apache httpd) did not start; its log:\n" << ErrorLog();
    return false;
  }
  void Stop() {
    process_.Stop();
    backend_.Stop();
  }

  // The server behind, where collections are made (DavServer::MakeCalendar).
  DavServer& Backend() { return backend_; }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // The front's URL of a URL of the server behind it.
  std::string Through(const std::string& backendUrl) const {
    std::string root = backend_.Root();
    return backendUrl.rfind(root, 0) == 0 ? Root() + backendUrl.substr(root.size()) : "";
  }

  // From the next request on, a PUT of the item named name (the last part of
  // its path) is answered status, one of kRefusals.
  void Refuse(const std::string& name, int status) {
    if (std::find(std::begin(kRefusals), std::end(kRefusals), status) == std::end(kRefusals))
      ADD_FAILURE() << "the front cannot refuse with " << status;
    std::ofstream(folder_ + "/refused/" + name + "." + std::to_string(status));
  }
  void StopRefusing() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/refused"))
      std::filesystem::remove(entry.path());
  }

  // One line per request: "REQUEST-LINE" STATUS ENCODING BYTES "AUTHORIZATION" DEPTH
  // (ENCODING "-" when the body went as it was, BYTES "-" when none went,
  // DEPTH "-" when the request had none).
  std::string AccessLog() const { return Read(folder_ + "/access.log"); }
  std::string ErrorLog() const { return Read(folder_ + "/error.log"); }

 private:
  static std::string Read(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // USER:REALM:MD5(USER:REALM:PASSWORD), as htdigest writes it (which
  // asks for the password on a terminal); the MD5 by Python's hashlib.
  bool WriteDigestFile() {
    std::string path = folder_ + "/digest";
    int made = RunQuietly({"/usr/bin/python3", "-c",
                           "import hashlib, sys\n"
                           "user, realm, password, path = sys.argv[1:]\n"
                           "digest = hashlib.md5(f'{user}:{realm}:{password}'.encode()).hexdigest()\n"
                           "open(path, 'w').write(f'{user}:{realm}:{digest}\\n')\n",
                           DavServer::kUser, kRealm, DavServer::kPassword, path},
                          folder_ + "/error.log");
    if (made != 0) ADD_FAILURE() << "the front's password file was not written:\n" << ErrorLog();
    chmod(path.c_str(), 0644);
    return made == 0;
  }

  void WriteConfig() const {
    const std::string modules = "/usr/lib/apache2/modules/";
    std::ofstream config(folder_ + "/httpd.conf", std::ios::trunc);
    config << "ServerRoot " << folder_ << "\nServerName 127.0.0.1\nDefaultRuntimeDir " << folder_
           << "\nPidFile " << folder_ << "/httpd.pid\nErrorLog " << folder_ << "/error.log\nLogLevel warn\n"
           << "Listen 127.0.0.1:" << port_ << "\nListen 127.0.0.1:" << innerPort_ << "\n"
           << "StartServers 1\nServerLimit 1\nThreadsPerChild 16\nMaxRequestWorkers 16\n"
           << "MinSpareThreads 1\nMaxSpareThreads 16\n";
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      config << "User #" << (nobody ? nobody->pw_uid : 65534) << "\nGroup #" << (nobody ? nobody->pw_gid : 65534) << "\n";
    }
    for (const char* module : {"mpm_event", "authn_core", "authn_file", "authz_core", "authz_user", "auth_digest",
                               "headers", "proxy", "proxy_http", "filter", "deflate", "rewrite", "substitute"})
      config << "LoadModule " << module << "_module " << modules << "mod_" << module << ".so\n";
    config << "LogFormat \"\\\"%r\\\" %>s %{Content-Encoding}o %B \\\"%{Authorization}i\\\" %{Depth}i\" front\n"
           << "<VirtualHost 127.0.0.1:" << port_ << ">\n"
           << "  CustomLog " << folder_ << "/access.log front\n"
           << "  <Location />\n    AuthType Digest\n    AuthName \"" << kRealm << "\"\n"
           << "    AuthDigestProvider file\n    AuthUserFile " << folder_ << "/digest\n    Require valid-user\n";
    // In the Location and not beside the PUT refusals: a rule here applies
    // after the login, so that a refused REPORT meets the Digest challenge
    // first, as every request does. Only that refusal is answered in XML.
    if (withoutSyncTokens_)
      config << "    RewriteEngine On\n    RewriteCond %{REQUEST_METHOD} =REPORT\n"
             << "    RewriteCond %{HTTP:Depth} !^(1|infinity)$\n    RewriteRule ^ - [R=403,E=NO_SYNC_REPORT:1]\n"
             << "    ErrorDocument 403 \"<?xml version=\\\"1.0\\\" encoding=\\\"utf-8\\\"?><D:error xmlns:D=\\\"DAV:\\\">"
             << "<D:supported-report/></D:error>\"\n"
             << "    Header always set Content-Type \"application/xml; charset=utf-8\" env=NO_SYNC_REPORT\n";
    config << "  </Location>\n"
           << "  RequestHeader set X-Remote-User expr=%{REMOTE_USER}\n"
           << "  SetOutputFilter DEFLATE\n"
           << "  RewriteEngine On\n";
    for (int status : kRefusals)
      config << "  RewriteCond %{REQUEST_METHOD} =PUT\n  RewriteCond " << folder_ << "/refused/$1." << status
             << " -f\n  RewriteRule ^/.*/([^/]+)$ - [R=" << status << "]\n";
    config << "  ProxyPass / http://127.0.0.1:" << innerPort_ << "/\n"
           << "  ProxyPassReverse / http://127.0.0.1:" << innerPort_ << "/\n"
           << "</VirtualHost>\n"
           << "<VirtualHost 127.0.0.1:" << innerPort_ << ">\n"
           << "  RequestHeader unset Accept-Encoding\n";
    if (withoutSyncTokens_)
      config << "  <Location />\n    SetOutputFilter SUBSTITUTE\n"
             << "    Substitute \"s#<([\\w-]+:)?sync-token>[^<]*</([\\w-]+:)?sync-token>##\"\n"
             << "    Substitute \"s#<([\\w-]+:)?supported-report>\\s*(<([\\w-]+:)?report>\\s*)?<([\\w-]+:)?sync-collection\\s*/>"
             << "\\s*(</([\\w-]+:)?report>\\s*)?</([\\w-]+:)?supported-report>##\"\n  </Location>\n";
    config
           << "  ProxyPass / " << backend_.Root() << "\n"
           << "  ProxyPassReverse / " << backend_.Root() << "\n"
           << "</VirtualHost>\n";
  }

  std::string folder_;
  bool withoutSyncTokens_;
  DavServer backend_;
  int port_ = 0, innerPort_ = 0;
  ServerProcess process_;
};
