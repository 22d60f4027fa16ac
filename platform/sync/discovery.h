// Finding the task collection of an account from the URL a user gives: the
// collection itself, or a server or principal URL from which it is found
// through /.well-known/caldav, current-user-principal and calendar-home-set
// (RFC 6764, RFC 5397, RFC 4791). A collection holds tasks when its
// supported-calendar-component-set has VTODO (or it has none: any).
//
// An account syncs one collection. When the home holds several task
// collections none is guessed: discovery fails, listing them, and the user
// gives the one to sync.
#pragma once
#include <string>
#include <vector>
#include "sync/http.h"

namespace tivvel::sync {

struct FoundCollection {
  std::string url;           // absolute, as the server names it
  std::string displayName;   // may be empty
};

// The collection for url into *found; false with *error saying what was
// found instead and what to do.
bool DiscoverCollection(HttpClient& http, const std::string& url, FoundCollection* found, std::string* error);

}  // namespace tivvel::sync
