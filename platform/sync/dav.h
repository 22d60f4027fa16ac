// WebDAV requests over an HttpClient, and what their failures mean to a user.
#pragma once
#include <string>
#include "sync/http.h"
#include "sync/multistatus.h"

namespace tivvel::sync {

// The outcome of one request: status 0 when no answer came or the answer
// could not be read (error says why), else the server's status code, with
// error set to a user's explanation when it is not a success.
struct DavOutcome {
  int status = 0;
  std::string error;
  bool Ok() const { return status >= 200 && status <= 299 && error.empty(); }
};

// A PROPFIND of url at depth ("0" or "1") asking for the properties in prop
// (the inner XML of <D:prop>, prefixes D: and C: declared). *url becomes the
// URL that answered (after redirects).
DavOutcome Propfind(HttpClient& http, std::string* url, const char* depth, const std::string& prop, Multistatus* out);
// A REPORT on url with the XML body given (Depth as given).
DavOutcome Report(HttpClient& http, const std::string& url, const char* depth, const std::string& body, Multistatus* out);

// A user's explanation of a failing status for what was asked of url.
std::string ExplainStatus(int status, const std::string& url);

// The XML prolog and the <D:...> root opening shared by request bodies.
inline constexpr const char* kDavNamespaces = "xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"";

}  // namespace tivvel::sync
