#!/usr/bin/python3
"""Checks every #include of the tree against the module table.

    check_layering.py SOURCE_DIR BUILD_DIR

Each include is resolved the way the compiler resolves it: the including
file's folder first for "quoted" names, then the -I folders of the
translation unit that reached it (read from BUILD_DIR/compile_commands.json).
A file no translation unit reaches is resolved with the folders of a unit in
its own folder.

It fails, naming file and line, on
  - an include of a module the including module may not use;
  - a third-party header outside the modules that own its library, also when
    it arrives through another module's header;
  - a POSIX header in the program (its areas use the device's API only);
  - an include of the window system's struct of a window outside user/;
  - a sources.cmake that names a file of another folder;
  - a "quoted" include that names no file on the include path;
and it prints the cycles between modules of the include graph and fails on
any. Exit status 0 when the tree follows the table, 1 otherwise.
"""
import json
import os
import re
import shlex
import sys

# What each module may use, besides the C and C++ standard libraries. Keep
# this in step with the table in docs/ARCHITECTURE.md.
PLATFORM = ["kernel", "ipc", "com", "resources", "gdi", "user", "controls", "shell",
            "pim", "pim/editor", "pim/poom", "sync", "display", "automation", "device"]
PROGRAM = ["core", "store", "dialogs", "app"]
MAY_USE = {
    "api": [],
    "kernel": ["api"],
    "ipc": ["api", "kernel"],
    "com": ["api", "kernel"],
    "resources": ["api", "kernel"],
    "gdi": ["api", "kernel", "resources"],
    "user": ["api", "kernel", "ipc", "resources", "gdi"],
    "controls": ["api", "kernel", "gdi", "user"],
    "shell": ["api", "kernel", "resources", "gdi", "user", "controls"],
    "pim": ["api", "kernel", "com"],
    "pim/editor": ["api", "kernel", "gdi", "user", "shell", "controls", "pim"],
    "pim/poom": ["api", "kernel", "com", "pim", "pim/editor"],
    "sync": ["api", "kernel", "pim"],
    "display": ["api", "kernel", "gdi", "user"],
    "automation": ["api", "kernel", "ipc", "gdi", "user", "shell", "display"],
    "device": ["api"] + PLATFORM,
    "core": ["api"],
    "store": ["api", "core"],
    "dialogs": ["api", "core", "store"],
    "app": ["api", "core", "store", "dialogs"],
    "tivvel-spy": ["api", "kernel", "ipc"],
    # The JSON reader of the wire reads Taskwarrior's exports.
    "tivvel-pim": ["api", "kernel", "ipc", "pim", "sync"],
    "pixmap": [],
    "layering": [],
    # Tests, benches and fuzz targets drive everything from above.
    "tests": ["api"] + PLATFORM + PROGRAM,
    "bench": ["api"] + PLATFORM + PROGRAM + ["tests"],
    "fuzz": ["api"] + PLATFORM + PROGRAM + ["tivvel-pim"],
}

# Third-party libraries: how their headers are named, and which modules own
# them. Tests and benches use SQLite, libpng and X11 as outside judges of what
# the device wrote and showed.
LIBRARIES = [
    ("SDL2", re.compile(r"^SDL[^/]*\.h$|^SDL2/"), ["display"]),
    ("FreeType", re.compile(r"^ft2build\.h$|^freetype/"), ["gdi"]),
    ("fontconfig", re.compile(r"^fontconfig/"), ["gdi"]),
    ("libpng", re.compile(r"^png\.h$|^pngconf\.h$"), ["gdi", "pixmap", "tests"]),
    ("SQLite", re.compile(r"^sqlite3\.h$"), ["pim", "tests", "bench"]),
    # Its character properties for the kernel's case mapping, its collator
    # for the store's order of texts.
    ("ICU", re.compile(r"^unicode/"), ["kernel", "pim"]),
    ("libical", re.compile(r"^libical/"), ["pim"]),
    ("libcurl", re.compile(r"^curl/"), ["sync"]),
    ("libxml2", re.compile(r"^libxml/"), ["sync"]),
    ("X11", re.compile(r"^X11/"), ["tests"]),
    ("GoogleTest", re.compile(r"^gtest/|^gmock/"), ["tests", "bench"]),
    ("the sanitizers", re.compile(r"^sanitizer/"), PLATFORM),
]

C_STANDARD = set("""assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h
limits.h locale.h math.h setjmp.h signal.h stdalign.h stdarg.h stdatomic.h stdbool.h
stddef.h stdint.h stdio.h stdlib.h stdnoreturn.h string.h tgmath.h threads.h time.h
uchar.h wchar.h wctype.h""".split())

# The struct of a window: the window system's alone.
WINDOW_STRUCT_HEADER = "platform/user/window_object.h"

SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".hpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def module_of(rel):
    """The module (or area) a repository path belongs to, or None."""
    parts = rel.split("/")
    top = parts[0]
    if top == "platform" and len(parts) > 2:
        sub = parts[1]
        if sub == "include":
            return "api"
        if sub == "pim" and parts[2] in ("editor", "poom") and len(parts) > 3:
            return "pim/" + parts[2]
        return sub
    if top in ("core", "store", "dialogs"):
        return top
    if top == "shell":
        return "app"
    if top == "tools" and len(parts) > 2:
        return parts[1]
    if top in ("tests", "bench", "fuzz"):
        return top
    return None


def is_cxx_standard(name):
    return re.fullmatch(r"[a-z_]+", name) is not None


def library_of(name):
    for library, pattern, owners in LIBRARIES:
        if pattern.search(name):
            return library, owners
    return None


class Checker:
    def __init__(self, source_dir, build_dir):
        self.root = os.path.realpath(source_dir)
        self.problems = []
        self.edges = {}   # (module, module) -> first (file, line) of such an include
        self.include_dirs = {}   # translation unit -> [dirs]
        self.dirs_of_folder = {}
        with open(os.path.join(build_dir, "compile_commands.json")) as f:
            for entry in json.load(f):
                path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
                args = entry.get("arguments") or shlex.split(entry["command"])
                dirs = []
                i = 0
                while i < len(args):
                    a = args[i]
                    for flag in ("-I", "-isystem", "-iquote"):
                        if a == flag and i + 1 < len(args):
                            dirs.append(args[i + 1])
                            i += 1
                        elif a.startswith(flag) and len(a) > len(flag):
                            dirs.append(a[len(flag):])
                    i += 1
                dirs = [os.path.realpath(os.path.join(entry["directory"], d)) for d in dirs]
                self.include_dirs[path] = dirs
                self.dirs_of_folder.setdefault(os.path.dirname(path), dirs)

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def tree_files(self):
        for top in ("platform", "core", "store", "dialogs", "shell", "tools", "tests",
                    "bench", "fuzz"):
            for folder, subdirs, files in os.walk(os.path.join(self.root, top)):
                subdirs.sort()
                for name in sorted(files):
                    if name.endswith(SOURCE_SUFFIXES):
                        yield os.path.join(folder, name)

    def resolve(self, including, quoted, name, dirs):
        candidates = ([os.path.dirname(including)] if quoted else []) + dirs
        for d in candidates:
            path = os.path.join(d, name)
            if os.path.isfile(path):
                return os.path.realpath(path)
        return None

    def includes_of(self, path):
        with open(path, errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    yield number, m.group(1) == '"', m.group(2)

    def dirs_for(self, path):
        dirs = self.include_dirs.get(path)
        if dirs is None:
            dirs = self.dirs_of_folder.get(os.path.dirname(path), [])
        return dirs

    def note_headers(self):
        """Gives each header the include folders of the first translation
        unit that reaches it."""
        for unit, dirs in sorted(self.include_dirs.items()):
            if not unit.startswith(self.root + os.sep):
                continue
            stack = [unit]
            while stack:
                path = stack.pop()
                for line, quoted, name in self.includes_of(path):
                    target = self.resolve(path, quoted, name, dirs)
                    if (target is not None and target.startswith(self.root + os.sep)
                            and target not in self.include_dirs):
                        self.include_dirs[target] = dirs
                        stack.append(target)

    def problem(self, path, line, text):
        self.problems.append("%s:%d: %s" % (self.rel(path), line, text))

    def check_file(self, path):
        module = module_of(self.rel(path))
        if module is None:
            return
        allowed = set(MAY_USE[module])
        for line, quoted, name in self.includes_of(path):
            target = self.resolve(path, quoted, name, self.dirs_for(path))
            if target is not None and target.startswith(self.root + os.sep):
                target_rel = self.rel(target)
                used = module_of(target_rel)
                if target_rel == WINDOW_STRUCT_HEADER and module != "user":
                    self.problem(path, line, "%s reads the struct of a window (%s), "
                                 "which is user/'s alone" % (module, name))
                if used is None or used == module:
                    continue
                self.edges.setdefault((module, used), (path, line))
                if used not in allowed:
                    self.problem(path, line, "%s may not include %s (%s)" % (module, used, name))
                # Third-party headers that come with another module's header.
                for library, owners, via in self.third_party_through(target):
                    if module not in owners:
                        self.problem(path, line, "%s reaches %s through %s (%s); "
                                     "%s belongs to %s" % (module, library, name, via,
                                                           library, ", ".join(owners)))
                continue
            if quoted:
                self.problem(path, line, '"%s" is no file on %s\'s include path' % (name, module))
                continue
            found = library_of(name)
            if found:
                library, owners = found
                if module not in owners:
                    self.problem(path, line, "%s includes <%s>; %s belongs to %s" %
                                 (module, name, library, ", ".join(owners)))
            elif module in PROGRAM or module == "api":
                if not (name in C_STANDARD or is_cxx_standard(name)):
                    self.problem(path, line, "%s includes <%s>, which is not the device's API "
                                 "or the C and C++ standard library" % (module, name))
            elif target is None and not (name in C_STANDARD or is_cxx_standard(name)):
                # A system header: POSIX and Linux are for the platform,
                # tools and tests; anything else must be in the table.
                if not re.fullmatch(r"[a-z_]+\.h|(sys|netinet|arpa|linux|asm)/[a-z_]+\.h", name):
                    self.problem(path, line, "<%s> is a header of no library in the table" % name)

    def third_party_through(self, header, seen=None):
        """(library, owners, header path) for each third-party header that
        header pulls in, following headers of its own module."""
        if seen is None:
            seen = set()
        if header in seen:
            return []
        seen.add(header)
        module = module_of(self.rel(header))
        found = []
        for line, quoted, name in self.includes_of(header):
            target = self.resolve(header, quoted, name, self.dirs_for(header))
            if target is not None and target.startswith(self.root + os.sep):
                if module_of(self.rel(target)) == module:
                    found += self.third_party_through(target, seen)
                continue
            library = library_of(name)
            if library:
                found.append((library[0], library[1], self.rel(header)))
        return found

    def check_sources_cmake(self, path):
        folder = os.path.dirname(path)
        with open(path) as f:
            for number, line in enumerate(f, 1):
                for m in re.finditer(r"\$\{CMAKE_CURRENT_LIST_DIR\}/([^\s)]+\.(?:cpp|h|c))\b", line):
                    named = os.path.normpath(os.path.join(folder, m.group(1)))
                    if not named.startswith(folder + os.sep):
                        self.problem(path, number, "names %s, a file of another folder" %
                                     self.rel(named))

    def cycles(self):
        graph = {}
        for a, b in self.edges:
            graph.setdefault(a, set()).add(b)
        # Tarjan's strongly connected components: each with more than one
        # module is a cycle.
        index, low, stack, on_stack, result = {}, {}, [], set(), []
        counter = [0]

        def visit(v):
            index[v] = low[v] = counter[0]
            counter[0] += 1
            stack.append(v)
            on_stack.add(v)
            for w in sorted(graph.get(v, ())):
                if w not in index:
                    visit(w)
                    low[v] = min(low[v], low[w])
                elif w in on_stack:
                    low[v] = min(low[v], index[w])
            if low[v] == index[v]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == v:
                        break
                if len(component) > 1:
                    result.append(sorted(component))

        for v in sorted(graph):
            if v not in index:
                visit(v)
        return result

    def run(self):
        self.note_headers()
        files = 0
        for path in self.tree_files():
            files += 1
            self.check_file(path)
        for folder, subdirs, names in os.walk(os.path.join(self.root, "platform")):
            if "sources.cmake" in names:
                self.check_sources_cmake(os.path.join(folder, "sources.cmake"))
        cycles = self.cycles()
        for p in self.problems:
            print(p)
        for c in cycles:
            members = set(c)
            shown = ["%s -> %s (%s:%d)" % (a, b, self.rel(where[0]), where[1])
                     for (a, b), where in sorted(self.edges.items())
                     if a in members and b in members]
            print("cycle: %s\n  %s" % (" <-> ".join(c), "\n  ".join(shown)))
        print("%d files, %d pairs of modules with includes between them, %d violations, %d cycles" %
              (files, len(self.edges), len(self.problems), len(cycles)))
        return 0 if not self.problems and not cycles else 1


def main(argv):
    if len(argv) != 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(argv) == 2 else 2
    return Checker(argv[1], argv[2]).run()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
