/*
 * Finds an account's single task list by a chain of PROPFIND requests, stopping as soon as one
 * settles the matter. It describes the given URL, then if needed the well-known address and the
 * principal, and last lists the calendar home. Each href is resolved against the URL that answered
 * the request it came from, so the order matters. *found is written only on success.
 */
#include "sync/discovery.h"

#include "sync/dav.h"

namespace tivvel::sync {

namespace {

constexpr const char* kProperties =
    "<D:resourcetype/><D:displayname/><D:current-user-principal/><C:calendar-home-set/>"
    "<C:supported-calendar-component-set/>";

// Whether href (as the server wrote it) names url.
bool Names(const std::string& href, const std::string& url) {
  std::string resolved = ResolveUrl(url, href);
  // One trailing slash is ignored, so a collection matches with or without it.
  auto trimmed = [](std::string u) {
    if (u.size() > 1 && u.back() == '/') u.pop_back();
    return u;
  };
  return trimmed(resolved) == trimmed(url);
}

// The properties of url itself (PROPFIND Depth 0); *url follows redirects.
bool Describe(HttpClient& http, std::string* url, DavResource* resource, std::string* error) {
  Multistatus answer;
  DavOutcome outcome = Propfind(http, url, "0", kProperties, &answer);
  if (!outcome.Ok()) {
    *error = outcome.error;
    return false;
  }
  for (const DavResource& r : answer.resources)
    if (Names(r.href, *url)) return *resource = r, true;
  // A Depth 0 request asks about one resource, so a lone entry is accepted even when its href does
  // not match the URL.
  if (answer.resources.size() == 1) return *resource = answer.resources[0], true;
  *error = "the server's answer does not describe " + *url;
  return false;
}

std::string Origin(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  // Starting 3 past the colon skips the slashes of "://", so the first slash found begins the
  // path.
  size_t slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? url : url.substr(0, slash);
}

}  // namespace

bool DiscoverCollection(HttpClient& http, const std::string& url, FoundCollection* found, std::string* error) {
  std::string at = url;
  DavResource given;
  if (!Describe(http, &at, &given, error)) return false;
  if (given.HoldsTasks()) {
    *found = {at, given.displayName};
    return true;
  }
  // A calendar that takes no tasks ends the search, rather than leading on to some other list.
  if (given.calendar) {
    *error = "the calendar at " + at + " holds no tasks (no VTODO among its components): give the URL of a task list";
    return false;
  }
  // A home named by the URL itself makes the principal lookup unnecessary.
  std::string home = given.calendarHomeSet.empty() ? "" : ResolveUrl(at, given.calendarHomeSet);
  if (home.empty()) {
    std::string principal = given.currentUserPrincipal;
    std::string principalBase = at;
    if (principal.empty()) {
      std::string wellKnown = Origin(at) + "/.well-known/caldav";
      DavResource root;
      std::string ignored;
      // A failure here is not final: its error is dropped, and the empty principal below gives the
      // message. On success the base changes too, as the principal may be a relative href.
      if (Describe(http, &wellKnown, &root, &ignored)) {
        principal = root.currentUserPrincipal;
        principalBase = wellKnown;
      }
    }
    if (principal.empty()) {
      *error = "found neither a task list nor a CalDAV principal at " + at + ": give the URL of the task list";
      return false;
    }
    std::string principalUrl = ResolveUrl(principalBase, principal);
    DavResource p;
    if (!Describe(http, &principalUrl, &p, error)) return false;
    if (p.calendarHomeSet.empty()) {
      *error = "the principal " + principalUrl + " names no calendar home: give the URL of the task list";
      return false;
    }
    home = ResolveUrl(principalUrl, p.calendarHomeSet);
  }
  Multistatus listing;
  DavOutcome outcome = Propfind(http, &home, "1", kProperties, &listing);
  if (!outcome.Ok()) {
    *error = outcome.error;
    return false;
  }
  std::vector<FoundCollection> candidates;
  // A Depth 1 listing includes the home itself, which is left out here.
  for (const DavResource& r : listing.resources)
    if (r.HoldsTasks() && !Names(r.href, home)) candidates.push_back({ResolveUrl(home, r.href), r.displayName});
  if (candidates.size() == 1) {
    *found = candidates[0];
    return true;
  }
  if (candidates.empty()) {
    *error = "there is no task list in " + home + ": make one with the server's web page or another client, "
             "or give its URL";
    return false;
  }
  *error = "there are " + std::to_string(candidates.size()) + " task lists in " + home +
           "; an account syncs one: add it with the URL of the one to sync:";
  for (const FoundCollection& c : candidates)
    *error += "\n  " + c.url + (c.displayName.empty() ? "" : "  (" + c.displayName + ")");
  return false;
}

}  // namespace tivvel::sync
