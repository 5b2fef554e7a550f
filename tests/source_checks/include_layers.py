#!/usr/bin/env python3
"""Fails when a target includes a header of a library it does not link.

Every folder's headers belong to the library built from that folder: a
header belongs to the library that lists it among its sources, else to the
library that compiles the source of the same name beside it, else to the
libraries of its folder whose files include it (or, when none does, to
every library of its folder). A target may include the headers of the
libraries it links, directly or through the libraries those link; anything
else reaches past the link graph, usually upward, and is reported as

    file:line: TARGET includes HEADER of LIBRARY, which it does not link

Sources are read for their `#include "..."` lines, each resolved as the
compiler does: beside the including file first, then under src/. Headers
under src/ are checked as part of the library that owns them; a test's own
headers are not checked.

The targets, their sources and their links come from the list the build
writes at configure time (tests/source_checks/CMakeLists.txt).

Usage: include_layers.py SOURCE_ROOT TARGET_LIST
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:([^$<>]+)>$")
SOURCE_SUFFIXES = {".cpp", ".cc", ".cxx"}
HEADER_SUFFIXES = {".h", ".hpp"}


def read_targets(path):
    """Returns {name: {"type", "dir", "sources": [Path], "links": set}}."""
    targets = {}
    current = None
    for line in Path(path).read_text().splitlines():
        key, _, value = line.partition(" ")
        if key == "target":
            name, kind, source_dir = value.split(" ", 2)
            current = targets[name] = {"type": kind, "dir": Path(source_dir),
                                       "sources": [], "links": set()}
        elif key == "SOURCES":
            if "$<" not in value:
                source = Path(value)
                current["sources"].append(source if source.is_absolute() else current["dir"] / source)
        elif key in ("LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES"):
            if m := LINK_ONLY.match(value):
                value = m.group(1)
            if "$<" not in value:
                current["links"].add(value)
    return targets


def link_closure(targets):
    """Returns {name: set of project targets it links, itself included}."""
    closure = {}

    def reach(name):
        if name not in closure:
            closure[name] = {name}
            for link in targets[name]["links"]:
                if link in targets:
                    closure[name] |= reach(link)
        return closure[name]

    for name in targets:
        reach(name)
    return closure


def includes_of(path, src):
    """Yields (line number, resolved project file) for each quoted include."""
    try:
        lines = path.read_text(errors="replace").splitlines()
    except OSError:
        return
    for number, line in enumerate(lines, 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        for candidate in (path.parent / m.group(1), src / m.group(1)):
            if candidate.is_file():
                yield number, candidate.resolve()
                break


def owners(targets, src):
    """Returns {file: set of libraries that own it} for every file under src."""
    listed = defaultdict(set)
    for name, target in targets.items():
        if not target["type"].endswith("_LIBRARY"):
            continue
        for source in target["sources"]:
            source = source.resolve()
            if src in source.parents:
                listed[source].add(name)
    owned = defaultdict(set)
    owned.update({file: set(names) for file, names in listed.items()})
    # A header a library lists among its sources is that library's; else a
    # header with a source of its own belongs to that source's library.
    stems = {file.with_suffix(""): names for file, names in listed.items()
             if file.suffix in SOURCE_SUFFIXES}
    lone = []
    for header in (h.resolve() for h in src.rglob("*") if h.suffix in HEADER_SUFFIXES):
        if header in listed:
            continue
        if header.with_suffix("") in stems:
            owned[header] = set(stems[header.with_suffix("")])
        else:
            lone.append(header)
    # Any other header belongs to the libraries of its folder whose files
    # include it (through the folder's other headers too); failing that, to
    # every library of its folder.
    folder_libraries = defaultdict(set)
    for file, names in list(owned.items()):
        folder_libraries[file.parent] |= names
    included_by = defaultdict(set)
    for file in list(owned) + lone:
        for _, included in includes_of(file, src):
            included_by[included].add(file)
    changed = True
    while changed:
        changed = False
        for header in lone:
            users = set()
            for user in included_by[header]:
                if user.parent == header.parent:
                    users |= owned.get(user, set())
            if users - owned[header]:
                owned[header] |= users
                changed = True
    for header in lone:
        if not owned[header]:
            owned[header] = set(folder_libraries.get(header.parent, ()))
    return owned


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(argv[0]).resolve()
    src = root / "src"
    targets = read_targets(argv[1])
    closure = link_closure(targets)
    owned = owners(targets, src)

    # The files each target compiles, and the headers its libraries own.
    files_of = defaultdict(set)
    for name, target in targets.items():
        for source in target["sources"]:
            if source.suffix in SOURCE_SUFFIXES:
                files_of[name].add(source.resolve())
    for file, names in owned.items():
        if file.suffix in HEADER_SUFFIXES:
            for name in names:
                files_of[name].add(file)

    problems = []
    for name in sorted(files_of):
        reach = closure[name]
        for file in sorted(files_of[name]):
            for number, included in includes_of(file, src):
                libraries = owned.get(included)
                if not libraries or libraries & reach:
                    continue
                # A header owned by several libraries (one with no source of
                # its own, used in a folder of several) is reachable through
                # any of them; it is reported against all.
                where = file.relative_to(root) if root in file.parents else file
                problems.append(f"{where}:{number}: {name} includes {included.relative_to(root)} "
                                f"of {', '.join(sorted(libraries))}, which it does not link")
    for problem in sorted(set(problems)):
        print(problem)
    if problems:
        print(f"{len(set(problems))} include(s) reach a library the target does not link")
        return 1
    print(f"includes of {len(files_of)} targets follow their links")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
