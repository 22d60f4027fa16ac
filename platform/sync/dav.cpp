/*
 * Sends PROPFIND and REPORT requests with XML bodies and turns each reply into a DavOutcome plus
 * the parsed resources. Both calls build their request through XmlRequest and judge the reply
 * through Read, which takes the user's text for an unwanted status from ExplainStatus. Nothing is
 * kept between calls.
 */
#include "sync/dav.h"

namespace tivvel::sync {

namespace {

// Only a 207 body is parsed. Every other nonzero status gets an error text, so a plain 200 is not
// Ok() either, although it lies in the 2xx range.
DavOutcome Read(const HttpResponse& response, Multistatus* out) {
  DavOutcome outcome;
  outcome.status = response.status;
  if (response.status == 0) {
    outcome.error = response.error;
  } else if (response.status != 207) {
    outcome.error = ExplainStatus(response.status, response.url);
  } else if (std::string error; !ReadMultistatus(response.body, out, &error)) {
    outcome.status = 0;
    outcome.error = error + " (" + response.url + ")";
  }
  return outcome;
}

HttpRequest XmlRequest(const char* method, const std::string& url, const char* depth, std::string body) {
  HttpRequest request{method, url, {{"Content-Type", "application/xml; charset=utf-8"}, {"Depth", depth}}, std::move(body)};
  return request;
}

}  // namespace

DavOutcome Propfind(HttpClient& http, std::string* url, const char* depth, const std::string& prop, Multistatus* out) {
  // prop is inserted as markup without escaping, so the caller must pass well-formed XML.
  std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:propfind ") + kDavNamespaces +
                     "><D:prop>" + prop + "</D:prop></D:propfind>";
  HttpResponse response = http.Send(XmlRequest("PROPFIND", *url, depth, std::move(body)));
  // Any answer, even a failing one, updates *url; with status 0 the caller's URL stays. Callers
  // resolve the hrefs of the answer against this value.
  if (response.status) *url = response.url;
  return Read(response, out);
}

// Unlike Propfind, this does not tell the caller which URL answered after a redirect.
DavOutcome Report(HttpClient& http, const std::string& url, const char* depth, const std::string& body, Multistatus* out) {
  HttpResponse response = http.Send(XmlRequest("REPORT", url, depth, body));
  return Read(response, out);
}

std::string ExplainStatus(int status, const std::string& url) {
  std::string code = std::to_string(status);
  std::string where = " (" + url + ")";
  switch (status) {
    case 401:
      return "the server refused the user name or password (401 Unauthorized)" + where +
             ": check --user and the password file or command";
    case 403:
      return "the server forbids this (403 Forbidden)" + where + ": does the user have access to it?";
    case 404:
      return "there is nothing at this URL (404 Not Found)" + where + ": check the account's URL";
    case 405:
      return "this URL does not speak WebDAV (405 Method Not Allowed)" + where + ": is it a CalDAV server?";
    case 409:
      return "the server refused it as in conflict with what it holds (409 Conflict)" + where +
             ": the server's log says why; the next sync tries again";
    case 413:
      return "the server takes nothing this large (413 Content Too Large)" + where +
             ": shorten it, or raise the server's limit; the next sync tries again";
    case 415:
      return "the server does not take this kind of item (415 Unsupported Media Type)" + where +
             ": check that the account's list takes tasks (sync list); the next sync tries again";
    case 507:
      return "the server has no room left (507 Insufficient Storage)" + where +
             ": free space on the server, or ask its administrator; the next sync tries again";
    default:
      // Success codes other than 207 end here too: 200 gives "the server answered 200" and the
      // URL.
      return "the server answered " + code + where;
  }
}

}  // namespace tivvel::sync
