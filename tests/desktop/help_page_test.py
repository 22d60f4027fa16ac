"""The help page: a viewport for a handheld's browser, a table of contents
naming every section, and every link leading somewhere that exists."""
import os
import sys
from html.parser import HTMLParser
from urllib.parse import urlsplit, unquote


class Page(HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.links, self.headings, self.viewport = set(), [], [], None
        self.nav_depth, self.nav_links = 0, []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "meta" and a.get("name") == "viewport":
            self.viewport = a.get("content", "")
        if tag in ("h2", "h3") and "id" in a:
            self.headings.append(a["id"])
        if tag == "nav":
            self.nav_depth += 1
        for name in ("href", "src"):
            if name in a:
                self.links.append(a[name])
                if self.nav_depth and name == "href":
                    self.nav_links.append(a[name])

    def handle_endtag(self, tag):
        if tag == "nav":
            self.nav_depth -= 1


path = sys.argv[1]
page = Page()
with open(path, encoding="utf-8") as f:
    page.feed(f.read())
faults = []
if not page.viewport or "width=device-width" not in page.viewport:
    faults.append("no viewport meta tag with width=device-width")
if not page.nav_links:
    faults.append("no table of contents (links in a <nav>)")
for heading in page.headings:
    if "#" + heading not in page.nav_links:
        faults.append("the table of contents has no link to section #" + heading)
for link in page.links:
    parts = urlsplit(link)
    if parts.scheme in ("http", "https", "mailto"):
        continue
    if parts.scheme:
        faults.append("a link of an unexpected kind: " + link)
        continue
    if parts.path:
        target = os.path.join(os.path.dirname(path), unquote(parts.path))
        if not os.path.exists(target):
            faults.append("a link to a missing file: " + link)
    elif parts.fragment and parts.fragment not in page.ids:
        faults.append("a link to a missing anchor: " + link)
for fault in faults:
    print("FAIL:", fault)
sys.exit(1 if faults else 0)
