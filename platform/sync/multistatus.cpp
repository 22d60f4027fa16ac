/*
 * Turns the XML of a WebDAV multistatus answer into plain structs, and escapes text for use in
 * XML. ReadMultistatus first refuses a body that is too large, carries a DTD, does not parse, has
 * another root or nests too deep, and only then walks the tree. Each response element goes through
 * ReadResponse, which passes the properties of its successful propstats to ReadProperty. All
 * values are copied into strings, so nothing in the result points into the document, which is
 * freed on return.
 */
#include "sync/multistatus.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace tivvel::sync {

namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";

// Compares the namespace URI and the local name, so the prefix a server picks does not matter. A
// null node is no match, which lets the caller pass a missing root.
bool Is(const xmlNode* node, const char* ns, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

template <typename Visit>
void Children(const xmlNode* node, Visit visit) {
  for (const xmlNode* child = node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE) visit(child);
}

std::string Text(const xmlNode* node) {
  std::unique_ptr<xmlChar, void (*)(void*)> text(xmlNodeGetContent(node), xmlFree);
  return text ? reinterpret_cast<const char*>(text.get()) : "";
}

std::string Trimmed(std::string text) {
  auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), space).base(), text.end());
  return text;
}

// The code of an "HTTP/1.1 200 OK" line; 0 when it is not one.
int StatusCode(const std::string& line) {
  std::string text = Trimmed(line);
  size_t space = text.find(' ');
  // For "HTTP/1.1 200 OK" the space is at 8 and the digits at 9 to 11. The size test ensures that
  // all three exist before the loop reads them.
  if (text.rfind("HTTP/", 0) != 0 || space == std::string::npos || text.size() < space + 4) return 0;
  int code = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    code = code * 10 + (text[i] - '0');
  }
  return code;
}

// Looks at direct children only, so a response's own href is not confused with one inside its
// properties. The first href with text wins.
std::string FirstHref(const xmlNode* node) {
  std::string href;
  Children(node, [&](const xmlNode* child) {
    if (href.empty() && Is(child, kDav, "href")) href = Trimmed(Text(child));
  });
  return href;
}

void ReadProperty(const xmlNode* prop, DavResource* r) {
  if (Is(prop, kDav, "getetag")) {
    r->etag = Trimmed(Text(prop));
  } else if (Is(prop, kCalDav, "calendar-data")) {
    // Kept untrimmed, unlike the other texts, so the calendar data stays as the server sent it.
    r->calendarData = Text(prop);
  } else if (Is(prop, kDav, "displayname")) {
    r->displayName = Trimmed(Text(prop));
  } else if (Is(prop, kDav, "sync-token")) {
    r->syncToken = Trimmed(Text(prop));
  } else if (Is(prop, kDav, "current-user-principal")) {
    r->currentUserPrincipal = FirstHref(prop);
  } else if (Is(prop, kCalDav, "calendar-home-set")) {
    r->calendarHomeSet = FirstHref(prop);
  } else if (Is(prop, kDav, "resourcetype")) {
    Children(prop, [&](const xmlNode* type) {
      r->collection |= Is(type, kDav, "collection");
      r->calendar |= Is(type, kCalDav, "calendar");
      r->principal |= Is(type, kDav, "principal");
    });
  } else if (Is(prop, kCalDav, "supported-calendar-component-set")) {
    // Set even when the list turns out empty: HoldsTasks takes a calendar without this property as
    // open to tasks, but one whose list lacks VTODO as closed to them.
    r->hasComponentSet = true;
    Children(prop, [&](const xmlNode* comp) {
      if (!Is(comp, kCalDav, "comp")) return;
      std::unique_ptr<xmlChar, void (*)(void*)> name(xmlGetProp(comp, BAD_CAST "name"), xmlFree);
      if (!name) return;
      std::string upper = reinterpret_cast<const char*>(name.get());
      // Upper-cased because HoldsTasks looks for "VTODO" exactly.
      std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
      r->components.push_back(upper);
    });
  }
}

DavResource ReadResponse(const xmlNode* response) {
  DavResource r;
  r.href = FirstHref(response);
  Children(response, [&](const xmlNode* child) {
    if (Is(child, kDav, "status")) r.status = StatusCode(Text(child));
    if (Is(child, kDav, "responsedescription")) r.description = Trimmed(Text(child));
    if (Is(child, kDav, "error"))
      Children(child, [&](const xmlNode* condition) { r.preconditions.push_back(reinterpret_cast<const char*>(condition->name)); });
    if (!Is(child, kDav, "propstat")) return;
    // The status is found in a pass of its own because it may follow the prop element it applies
    // to. It starts at 0, so a propstat without a readable status is skipped like a 404.
    int status = 0;
    Children(child, [&](const xmlNode* part) {
      if (Is(part, kDav, "status")) status = StatusCode(Text(part));
    });
    if (status < 200 || status > 299) return;   // properties the server does not have
    Children(child, [&](const xmlNode* part) {
      if (Is(part, kDav, "prop")) Children(part, [&](const xmlNode* prop) { ReadProperty(prop, &r); });
    });
  });
  return r;
}

// Counts element levels, with node itself at depth. Both the recursion and the sibling loop stop
// once the limit is passed, so a deeper tree yields limit plus one and never recurses further than
// that.
int Depth(const xmlNode* node, int depth) {
  if (depth > kDeepestMultistatus) return depth;
  int deepest = depth;
  for (const xmlNode* child = node->children; child && deepest <= kDeepestMultistatus; child = child->next)
    if (child->type == XML_ELEMENT_NODE) deepest = std::max(deepest, Depth(child, depth + 1));
  return deepest;
}

}  // namespace

bool DavResource::HoldsTasks() const {
  if (!calendar) return false;
  return !hasComponentSet || std::find(components.begin(), components.end(), "VTODO") != components.end();
}

bool ReadMultistatus(const std::string& body, Multistatus* out, std::string* error) {
  *out = Multistatus{};
  if (body.size() > kLargestMultistatus) {
    *error = "the server's answer is larger than " + std::to_string(kLargestMultistatus >> 20) + " MiB";
    return false;
  }
  // A DTD is refused before parsing, so that no entity is ever declared.
  if (body.find("<!DOCTYPE") != std::string::npos) {
    *error = "the server's answer carries a DTD, which is not taken";
    return false;
  }
  // No entity substitution, no DTD loading, no network; libxml2's own
  // limits on names and text stay on (no XML_PARSE_HUGE).
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
      xmlReadMemory(body.data(), static_cast<int>(body.size()), "answer.xml", nullptr, options), xmlFreeDoc);
  if (!doc) {
    // libxml2 keeps the last error even though the options silence its printing; its message ends
    // in a newline, hence the Trimmed.
    const xmlError* last = xmlGetLastError();
    *error = std::string("the server's answer is not XML") +
             (last && last->message ? ": " + Trimmed(last->message) : std::string());
    return false;
  }
  // Asks the parsed document as well, since the byte search above does not match a DTD in an
  // encoding such as UTF-16.
  if (doc->intSubset || doc->extSubset) {
    *error = "the server's answer carries a DTD, which is not taken";
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!Is(root, kDav, "multistatus")) {
    *error = "the server's answer is not a WebDAV multistatus";
    return false;
  }
  if (Depth(root, 1) > kDeepestMultistatus) {
    *error = "the server's answer nests deeper than " + std::to_string(kDeepestMultistatus) + " elements";
    return false;
  }
  Children(root, [&](const xmlNode* child) {
    if (Is(child, kDav, "response")) out->resources.push_back(ReadResponse(child));
    else if (Is(child, kDav, "sync-token")) out->syncToken = Trimmed(Text(child));
  });
  return true;
}

// Works in one pass over the input, so the ampersands it adds are not escaped again. Both quote
// characters are covered, so the result also fits inside an attribute value.
std::string XmlEscape(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace tivvel::sync
