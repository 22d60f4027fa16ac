// One HTTP client for a sync account: a request in, a status and body out.
//
// Requests go one at a time over a connection the client keeps open. HTTPS
// verifies the server's certificate and name against the system's CAs, or
// against the one CA file given; there is no way to turn that off. Every
// request ends within TIVVEL_SYNC_TIMEOUT_MS (default 30000). Redirects are
// followed, at most five, and only to the same scheme, host and port. A
// password is used for Basic or Digest auth as the server asks (Digest when
// it offers both), and never appears in an error text; a Digest challenge is
// answered again by every later request, so only the first meets a 401.
// Compressed answers (gzip) are asked for and taken.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tivvel::sync {

struct HttpRequest {
  std::string method;   // GET, PUT, DELETE, PROPFIND, REPORT...
  std::string url;      // absolute
  std::vector<std::pair<std::string, std::string>> headers;   // besides those the client sets
  std::string body;
};

struct HttpResponse {
  // 0 when no answer came: error then says why (no server, a timeout, a
  // certificate refused, a redirect elsewhere) and what to do.
  int status = 0;
  std::string error;
  std::string url;   // where the answer came from, after redirects
  std::vector<std::pair<std::string, std::string>> headers;   // names lower-case
  std::string body;

  // The value of a header (name lower-case), empty when absent.
  std::string Header(const std::string& name) const;
};

struct HttpCredentials {
  std::string user;       // empty: no authentication
  std::string password;
  std::string caFile;     // empty: the system's certificates
};

class HttpClient {
 public:
  explicit HttpClient(HttpCredentials credentials);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpResponse Send(const HttpRequest& request);
  // Requests sent so far, each redirect and authentication round counted.
  int RequestsSent() const;

 private:
  struct Handle;
  std::unique_ptr<Handle> handle_;
};

// The largest response body taken; a longer one fails the request.
inline constexpr size_t kLargestResponse = 256u << 20;

// Whether two absolute URLs share scheme, host and port.
bool SameOrigin(const std::string& a, const std::string& b);
// url resolved against base (an absolute URL); empty when either is malformed.
std::string ResolveUrl(const std::string& base, const std::string& url);

}  // namespace tivvel::sync
