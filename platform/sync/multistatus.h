// The WebDAV and CalDAV answers a sync reads (RFC 4918 multistatus, RFC 6578
// sync-collection, RFC 4791 calendar properties), from untrusted bytes.
//
// The reader takes no DTD at all (so no external or internal entities), never
// touches the network, refuses a body larger than kLargestMultistatus and
// elements nested deeper than kDeepestMultistatus, and keeps only what the
// sync needs. Elements are matched by namespace and local name, whatever the
// prefixes.
#pragma once
#include <string>
#include <vector>

namespace tivvel::sync {

inline constexpr size_t kLargestMultistatus = 128u << 20;
inline constexpr int kDeepestMultistatus = 40;

// One <response>: the properties its propstats reported with a 2xx status.
struct DavResource {
  std::string href;         // as sent (percent-encoded path or absolute URL)
  int status = 0;           // the response's own <status> (404: removed, in a sync report); 0 when none
  std::string etag;
  std::string calendarData;
  std::string displayName;
  std::string syncToken;
  std::string currentUserPrincipal;   // an href
  std::string calendarHomeSet;        // the first href
  bool collection = false;
  bool calendar = false;
  bool principal = false;
  bool hasComponentSet = false;        // supported-calendar-component-set given
  std::vector<std::string> components;   // its comp names, upper-case
  std::string description;               // the response's responsedescription
  std::vector<std::string> preconditions;   // local names of the elements in its <error>
  // Whether the resource is a calendar collection that may hold VTODOs (a
  // calendar without a component set holds any component).
  bool HoldsTasks() const;
};

struct Multistatus {
  std::vector<DavResource> resources;
  std::string syncToken;   // the report's own, for sync-collection
};

// Reads body into *out; false with *error saying why when it is not a
// multistatus this reader takes.
bool ReadMultistatus(const std::string& body, Multistatus* out, std::string* error);

// Text made safe as XML character data or an attribute value.
std::string XmlEscape(const std::string& text);

}  // namespace tivvel::sync
