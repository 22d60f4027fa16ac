/*
 * Sends HTTP requests through one libcurl handle that lives as long as its HttpClient. The
 * constructor sets the options that hold for every request; Send sets the rest, runs the transfer
 * and follows redirects itself, hop by hop, so that it can refuse one that leaves the origin.
 * During a transfer libcurl calls Handle's two static callbacks, which fill the response
 * Handle::response points at. A failure comes back as a response with status 0 and an error text.
 * Since the Handle carries this state, a client serves one Send at a time.
 */
#include "sync/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

#include "kernel/settings.h"

namespace tivvel::sync {

namespace {

constexpr int kMostRedirects = 5;

// The setting is read on the first call and then kept, so Explain always names the same limit that
// libcurl was given.
std::chrono::milliseconds RequestTimeout() {
  static const auto timeout = kernel::MillisecondsSetting("TIVVEL_SYNC_TIMEOUT_MS", std::chrono::milliseconds(30000));
  return timeout;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

struct UrlParts {
  std::string scheme, host, port;
};

struct CurlUrl {
  CURLU* url = curl_url();
  ~CurlUrl() { curl_url_cleanup(url); }
  std::string Get(CURLUPart part, unsigned flags = 0) const {
    // A part the URL lacks comes back as an empty string. A part it has is memory from libcurl, so
    // it is copied and then freed with curl_free.
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return {};
    std::string copy = text;
    curl_free(text);
    return copy;
  }
};

bool Parts(const std::string& url, UrlParts* parts) {
  CurlUrl u;
  if (!u.url || curl_url_set(u.url, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  parts->scheme = Lower(u.Get(CURLUPART_SCHEME));
  parts->host = Lower(u.Get(CURLUPART_HOST));
  parts->port = u.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  return !parts->scheme.empty() && !parts->host.empty();
}

void StartCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Explain(CURLcode code, const char* detail, const std::string& url) {
  std::string where = " (" + url + ")";
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
      return std::string("the server's certificate is not trusted: ") + detail + where +
             "; if the server has a CA of its own, trust it with --ca-file FILE";
    case CURLE_OPERATION_TIMEDOUT:
      return "the server did not answer within " + std::to_string(RequestTimeout().count()) +
             " ms (TIVVEL_SYNC_TIMEOUT_MS)" + where;
    case CURLE_COULDNT_RESOLVE_HOST:
      return "no such host" + where;
    case CURLE_COULDNT_CONNECT:
      return "cannot connect to the server" + where + ": is it running, and is the URL right?";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return "not an http or https URL" + where;
    // Body refuses data by returning 0, which libcurl reports as a write error, so this code
    // stands for the size limit.
    case CURLE_WRITE_ERROR:
      return "the answer is larger than " + std::to_string(kLargestResponse >> 20) + " MiB" + where;
    default:
      return std::string("the request failed: ") + (*detail ? detail : curl_easy_strerror(code)) + where;
  }
}

}  // namespace

// The stored names are lower-case, so name must be too; when a header is repeated, the first value
// is returned.
std::string HttpResponse::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return {};
}

bool SameOrigin(const std::string& a, const std::string& b) {
  UrlParts pa, pb;
  return Parts(a, &pa) && Parts(b, &pb) && pa.scheme == pb.scheme && pa.host == pb.host && pa.port == pb.port;
}

std::string ResolveUrl(const std::string& base, const std::string& url) {
  CurlUrl u;
  if (!u.url || curl_url_set(u.url, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(u.url, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return {};
  return u.Get(CURLUPART_URL);
}

struct HttpClient::Handle {
  struct Easy {
    CURL* curl = nullptr;
    ~Easy() { curl_easy_cleanup(curl); }
  } easy;
  HttpCredentials credentials;
  // Basic and Digest until the server has said which it takes: then that
  // one alone, so that later requests need no round to find out.
  unsigned long auth = CURLAUTH_BASIC | CURLAUTH_DIGEST;
  int requests = 0;
  HttpResponse* response = nullptr;   // being received

  static size_t Body(char* data, size_t size, size_t count, void* self) {
    HttpResponse* r = static_cast<Handle*>(self)->response;
    size_t bytes = size * count;
    // A return value other than bytes makes libcurl abort the transfer. libcurl decompresses
    // before it calls here, so the limit holds for the decoded size, not the size sent.
    if (r->body.size() + bytes > kLargestResponse) return 0;
    r->body.append(data, bytes);
    return bytes;
  }
  static size_t HeaderLine(char* data, size_t size, size_t count, void* self) {
    auto* h = static_cast<Handle*>(self);
    size_t bytes = size * count;
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Requests are counted by the status lines that come back, so a failed connection adds
    // nothing.
    if (line.rfind("HTTP/", 0) == 0) {
      // A new answer (after an authentication round): only its headers count.
      ++h->requests;
      h->response->headers.clear();
      h->response->body.clear();
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
      size_t start = line.find_first_not_of(" \t", colon + 1);
      h->response->headers.emplace_back(Lower(line.substr(0, colon)),
                                        start == std::string::npos ? "" : line.substr(start));
    }
    return bytes;
  }
};

HttpClient::HttpClient(HttpCredentials credentials) : handle_(std::make_unique<Handle>()) {
  StartCurl();
  handle_->easy.curl = curl_easy_init();
  handle_->credentials = std::move(credentials);
  CURL* curl = handle_->easy.curl;
  if (!curl) return;
  // Set once: the handle is never reset, because it keeps what the server's
  // last Digest challenge said, and each request after the first answers it
  // at once instead of meeting a 401 first (a PUT sending its body twice).
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(RequestTimeout().count()));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!handle_->credentials.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, handle_->credentials.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");   // every encoding libcurl decodes, gzip among them
  if (!handle_->credentials.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, handle_->credentials.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, handle_->credentials.password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Handle::Body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, handle_.get());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Handle::HeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, handle_.get());
}

HttpClient::~HttpClient() = default;

int HttpClient::RequestsSent() const { return handle_->requests; }

HttpResponse HttpClient::Send(const HttpRequest& request) {
  HttpResponse response;
  CURL* curl = handle_->easy.curl;
  if (!curl) {
    response.error = "cannot start libcurl";
    return response;
  }
  std::string method = request.method, url = request.url, body = request.body;
  for (int redirects = 0;; ++redirects) {
    response = HttpResponse{};
    response.url = url;
    handle_->response = &response;
    // What differs from one request to the next; the rest is set once.
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (!handle_->credentials.user.empty()) curl_easy_setopt(curl, CURLOPT_HTTPAUTH, handle_->auth);
    // HTTPGET also undoes the POST mode that a body in an earlier hop or call left on.
    // CUSTOMREQUEST then changes only the method's name, and null restores libcurl's own.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);   // no body unless one is set below
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method == "GET" ? nullptr : method.c_str());
    // A PUT sets its body even when it is empty, so that it still goes out as a request with a
    // body. libcurl does not copy POSTFIELDS, so body must stay unchanged until the transfer ends.
    if (!body.empty() || method == "PUT") {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    struct Headers {
      curl_slist* list = nullptr;
      ~Headers() { curl_slist_free_all(list); }
    } headers;
    headers.list = curl_slist_append(headers.list, "Expect:");
    for (const auto& [name, value] : request.headers)
      headers.list = curl_slist_append(headers.list, (name + ": " + value).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

    CURLcode code = curl_easy_perform(curl);
    // Nothing the handle keeps may point into this request once it is done.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    handle_->response = nullptr;
    if (code != CURLE_OK) {
      // A fresh response drops any headers and partial body received before the failure, and
      // leaves the status at 0.
      HttpResponse failed;
      failed.url = url;
      failed.error = Explain(code, detail, url);
      return failed;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    long available = 0;
    // Narrows the choice once. available holds the methods the server offered, and is 0 when it
    // sent no challenge, which leaves both open for the next request. Digest is tested first, so
    // it wins when both are offered.
    if (handle_->auth == (CURLAUTH_BASIC | CURLAUTH_DIGEST) &&
        curl_easy_getinfo(curl, CURLINFO_HTTPAUTH_AVAIL, &available) == CURLE_OK && available) {
      if (available & CURLAUTH_DIGEST) handle_->auth = CURLAUTH_DIGEST;
      else if (available & CURLAUTH_BASIC) handle_->auth = CURLAUTH_BASIC;
    }
    if (!IsRedirect(status) || response.Header("location").empty()) return response;
    std::string next = ResolveUrl(url, response.Header("location"));
    // This check comes before anything is sent to the new URL, so neither credentials nor body
    // reach another origin.
    if (next.empty() || !SameOrigin(url, next)) {
      response.error = "the server sends the request elsewhere (" + response.Header("location") +
                       "); use that URL if it is right";
      response.status = 0;
      return response;
    }
    // redirects is 0 on the first pass, so five redirects are followed and a sixth one ends here.
    if (redirects == kMostRedirects) {
      response.error = "more than " + std::to_string(kMostRedirects) + " redirects from " + request.url;
      response.status = 0;
      return response;
    }
    // Only a 303 turns the request into a GET without a body. The other redirects repeat method
    // and body, because a PROPFIND or REPORT would otherwise ask something else.
    if (status == 303) {
      method = "GET";
      body.clear();
    }
    url = next;
  }
}

}  // namespace tivvel::sync
