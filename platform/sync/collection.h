// The operations of a sync on one CalDAV collection of tasks. Items are
// named by their href as the server writes it (a path); each call reports
// the server's status, so that a caller tells a lost race (412) from a
// refusal of one item (403, 409, 415, 507) and from a failed connection (0).
#pragma once
#include <string>
#include <vector>
#include "sync/dav.h"
#include "sync/http.h"

namespace tivvel::sync {

struct RemoteItem {
  std::string href;
  std::string etag;           // with its quotes, as sent
  std::string calendarData;   // when fetched
  int status = 200;           // a multiget's per-item status (404: gone)
};

struct CollectionChanges {
  std::string token;                    // the token to ask with next time
  std::vector<RemoteItem> changed;      // href and ETag of items new or changed since the token
  std::vector<std::string> removed;     // hrefs of items gone since the token
  bool tokenRefused = false;            // the token asked with is no longer valid: list everything
};

struct PutOutcome : DavOutcome {
  std::string etag;   // the item's new ETag; empty when the server gave none (fetch it)
  std::string href;   // where the item is now (the href asked, or the server's Location)
};

class Collection {
 public:
  Collection(HttpClient& http, std::string url);
  const std::string& Url() const { return url_; }

  // The collection's sync-token now (empty when it offers none): the one
  // sync-collection last gave when nothing changed since (RFC 6578), in a
  // request cheaper for the server than that report.
  DavOutcome SyncToken(std::string* syncToken);
  // RFC 6578: what changed since token (empty: everything), in as many
  // rounds as the server's truncation (507) takes.
  DavOutcome SyncCollection(const std::string& token, CollectionChanges* changes);
  // Every item's href and ETag (PROPFIND Depth 1).
  DavOutcome ListItems(std::vector<RemoteItem>* items);
  // The items at hrefs with their data and ETags (calendar-multiget); an
  // item that is gone comes back with status 404 and no data.
  DavOutcome Fetch(const std::vector<std::string>& hrefs, std::vector<RemoteItem>* items);
  // Writes an item: etag empty creates it (If-None-Match: *), else replaces
  // the version of that ETag (If-Match).
  PutOutcome Put(const std::string& href, const std::string& calendarData, const std::string& etag);
  // Deletes the version of that ETag (If-Match).
  DavOutcome Delete(const std::string& href, const std::string& etag);

  // The absolute URL of an href of this collection.
  std::string ItemUrl(const std::string& href) const;
  // An href for a new item of this uid, in this collection.
  std::string NewHref(const std::string& uid) const;

 private:
  DavOutcome Simple(const HttpResponse& response) const;

  HttpClient& http_;
  std::string url_;
};

}  // namespace tivvel::sync
