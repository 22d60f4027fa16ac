/*
 * Carries out a sync's requests on one CalDAV collection: finding what changed, fetching items and
 * writing them back. The reading calls build an XML body or property list, send it through the DAV
 * helpers and turn the multistatus entries into items. Writes go straight to the HTTP client, and
 * their responses are reduced to one outcome by Simple. The object keeps only the client and the
 * collection's URL, so sync tokens and ETags must be held by the caller between calls.
 */
#include "sync/collection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

namespace tivvel::sync {

namespace {

// Fetch splits longer lists into requests of this size: 450 hrefs go out as 200, 200 and 50.
constexpr size_t kHrefsPerMultiget = 200;
// Bounds SyncCollection against a server that reports truncation with a new token each time.
constexpr int kMostSyncRounds = 1000;

std::string PathOf(const std::string& url) {
  size_t scheme = url.find("://");
  size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

}  // namespace

// The client is held by reference and must outlive this object. The final slash is needed because
// resolving a relative href drops whatever follows the last slash, and because NewHref appends a
// file name directly.
Collection::Collection(HttpClient& http, std::string url) : http_(http), url_(std::move(url)) {
  if (url_.empty() || url_.back() != '/') url_ += '/';
}

std::string Collection::ItemUrl(const std::string& href) const { return ResolveUrl(url_, href); }

std::string Collection::NewHref(const std::string& uid) const {
  // The UID itself when it is a plain name; else a name made from it, the
  // same each time, so that a create sent again after a cut-off sync finds
  // its first copy (412) instead of making a second.
  bool plain = !uid.empty() && uid.size() <= 200 && std::all_of(uid.begin(), uid.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@';
  });
  // A leading dot is excluded too, so a uid such as ".." does not become a file name but takes the
  // hashed form below.
  if (plain && uid[0] != '.') return PathOf(url_) + uid + ".ics";
  uint64_t hash = 14695981039346656037ull;   // FNV-1a
  for (unsigned char c : uid) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return PathOf(url_) + "tivvel-" + name + ".ics";
}

DavOutcome Collection::Simple(const HttpResponse& response) const {
  DavOutcome outcome;
  outcome.status = response.status;
  // A write answered by a multistatus failed (Xandikos refuses data so): its
  // response says why. A precondition on the data is not a lost race, so
  // it is no 412 here but 409, WebDAV's status for a failed precondition.
  if (response.status == 207) {
    Multistatus answer;
    std::string ignored;
    outcome.status = 409;
    if (ReadMultistatus(response.body, &answer, &ignored) && !answer.resources.empty()) {
      const DavResource& r = answer.resources[0];
      // The entry's own status replaces 409, except a 412 that names a precondition. That one
      // stays 409, so callers do not take refused data for a lost race. A 412 without a
      // precondition stays 412.
      if (r.status && (r.status != 412 || r.preconditions.empty())) outcome.status = r.status;
      outcome.error = "the server refused the item (" + std::to_string(outcome.status) + ")" +
                      (r.description.empty() ? "" : ": " + r.description) + " (" + response.url + ")";
    } else {
      outcome.error = "the server refused the item (" + response.url + ")";
    }
    return outcome;
  }
  if (response.status == 0) outcome.error = response.error;
  else if (response.status == 412) outcome.error = "the item changed on the server meanwhile (412)";
  else if (response.status < 200 || response.status > 299) outcome.error = ExplainStatus(response.status, response.url);
  return outcome;
}

DavOutcome Collection::SyncToken(std::string* syncToken) {
  // Propfind takes a pointer to the URL, so it gets a copy and url_ stays as it is.
  std::string at = url_;
  Multistatus answer;
  DavOutcome outcome = Propfind(http_, &at, "0", "<D:sync-token/>", &answer);
  syncToken->clear();
  if (outcome.Ok() && !answer.resources.empty()) *syncToken = answer.resources[0].syncToken;
  return outcome;
}

DavOutcome Collection::SyncCollection(const std::string& token, CollectionChanges* changes) {
  *changes = CollectionChanges{};
  std::string asked = token;
  // Used to tell the collection's own entry from its items.
  std::string own = PathOf(url_);
  for (int round = 0; round < kMostSyncRounds; ++round) {
    std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:sync-collection ") +
                       kDavNamespaces + ">" +
                       (asked.empty() ? "<D:sync-token/>" : "<D:sync-token>" + XmlEscape(asked) + "</D:sync-token>") +
                       "<D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>";
    Multistatus answer;
    DavOutcome outcome = Report(http_, url_, "0", body, &answer);
    if (!outcome.Ok()) {
      // A server that forgot the token says so (valid-sync-token), or fails
      // outright (Xandikos answers 500): either way, start over with a full
      // listing, once.
      if (outcome.status >= 400 && !asked.empty() && !changes->tokenRefused) {
        *changes = CollectionChanges{};
        changes->tokenRefused = true;
        asked.clear();
        continue;
      }
      return outcome;
    }
    bool truncated = false;
    for (const DavResource& r : answer.resources) {
      std::string path = PathOf(ItemUrl(r.href));
      // Servers differ on the final slash, so both spellings count as the collection itself. Its
      // entry is never an item, but a 507 on it means the report was cut short.
      if (path == own || path + "/" == own) {
        truncated |= r.status == 507;
        continue;
      }
      if (!path.empty() && path.back() == '/') continue;   // a collection inside, not an item
      // An entry that is neither 404 nor has an ETag is left out, since there is no version to
      // record for it.
      if (r.status == 404) changes->removed.push_back(r.href);
      else if (!r.etag.empty()) changes->changed.push_back({r.href, r.etag, "", 200});
    }
    changes->token = answer.syncToken;
    // Another round makes sense only with a new token. Without one, the same request would be sent
    // again until the round limit. The lists keep growing from round to round.
    if (!truncated || answer.syncToken.empty() || answer.syncToken == asked) return outcome;
    asked = answer.syncToken;
  }
  // Status 0 is the value used for a failed connection.
  return DavOutcome{0, "the server's sync report did not end after " + std::to_string(kMostSyncRounds) + " rounds"};
}

DavOutcome Collection::ListItems(std::vector<RemoteItem>* items) {
  items->clear();
  std::string at = url_;
  Multistatus answer;
  DavOutcome outcome = Propfind(http_, &at, "1", "<D:getetag/><D:resourcetype/>", &answer);
  if (!outcome.Ok()) return outcome;
  // Depth 1 also returns the collection itself and any nested ones, which the flag filters out.
  for (const DavResource& r : answer.resources)
    if (!r.collection && !r.etag.empty()) items->push_back({r.href, r.etag, "", 200});
  return outcome;
}

DavOutcome Collection::Fetch(const std::vector<std::string>& hrefs, std::vector<RemoteItem>* items) {
  items->clear();
  // With no hrefs the loop does not run, and this is returned without a request.
  DavOutcome outcome{207, ""};
  for (size_t first = 0; first < hrefs.size(); first += kHrefsPerMultiget) {
    std::string body = std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<C:calendar-multiget ") +
                       kDavNamespaces + "><D:prop><D:getetag/><C:calendar-data/></D:prop>";
    size_t end = std::min(hrefs.size(), first + kHrefsPerMultiget);
    for (size_t i = first; i < end; ++i) body += "<D:href>" + XmlEscape(hrefs[i]) + "</D:href>";
    body += "</C:calendar-multiget>";
    Multistatus answer;
    outcome = Report(http_, url_, "1", body, &answer);
    if (!outcome.Ok()) return outcome;
    for (const DavResource& r : answer.resources) {
      // An entry with neither data nor ETag is reported as 404 too, whatever status it carries.
      // Other entries get 200.
      bool gone = r.status == 404 || (r.calendarData.empty() && r.etag.empty());
      items->push_back({r.href, r.etag, r.calendarData, gone ? 404 : 200});
    }
  }
  return outcome;
}

PutOutcome Collection::Put(const std::string& href, const std::string& calendarData, const std::string& etag) {
  HttpRequest request{"PUT", ItemUrl(href), {{"Content-Type", "text/calendar; charset=utf-8"}}, calendarData};
  // The condition lets the server refuse with 412 instead of overwriting an item that exists
  // already or has changed since that ETag.
  if (etag.empty()) request.headers.emplace_back("If-None-Match", "*");
  else request.headers.emplace_back("If-Match", etag);
  HttpResponse response = http_.Send(request);
  PutOutcome outcome;
  // Assigns only the base part, so the ETag and href of outcome are filled in separately below.
  static_cast<DavOutcome&>(outcome) = Simple(response);
  outcome.href = href;
  if (outcome.Ok()) {
    outcome.etag = response.Header("etag");
    // A Location may be a full URL or relative, so it is resolved first and then cut to a path,
    // the form used for hrefs here.
    if (std::string moved = response.Header("location"); !moved.empty()) outcome.href = PathOf(ItemUrl(moved));
  }
  return outcome;
}

DavOutcome Collection::Delete(const std::string& href, const std::string& etag) {
  HttpRequest request{"DELETE", ItemUrl(href), {}, ""};
  // With an empty etag the request carries no condition and applies to whatever version is there.
  if (!etag.empty()) request.headers.emplace_back("If-Match", etag);
  return Simple(http_.Send(request));
}

}  // namespace tivvel::sync
