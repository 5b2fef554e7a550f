#!/usr/bin/env python3
"""Prints the program's libraries by link level, from CMake's link graph.

A library's level is 1 + the highest level of the project libraries it
links (one that links none is at level 1). The graph is the one
`cmake --graphviz` writes for a configured build folder (which configures
that folder again); only the project's own libraries (orvanta_*) are shown,
test targets and the precompiled headers' targets are left out. The folders come from the list of targets the
configure writes (tests/source_checks/CMakeLists.txt).

Usage: tools/layers.py [--mermaid] [--depth] BUILD_FOLDER
  (default)  the levels from the highest down, each with its libraries and
             the folders they are built from (src/ left out)
  --mermaid  a Mermaid flowchart, one subgraph per level, for docs/
  --depth    prints only the number of levels
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)", shape = (\w+) \];')
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')
# Static, object and interface libraries; the program itself is an
# executable.
LIBRARY_SHAPES = {"octagon", "hexagon", "pentagon"}
PROJECT_PREFIX = "orvanta_"
# Libraries built for the tests only.
TEST_LIBRARIES = {"orvanta_test_support", "orvanta_test_main", "orvanta_test_core_main"}
# The targets that make the precompiled headers (cmake/precompiled_headers.cmake):
# build plumbing every library links, not a layer of the program.
PCH_DONOR_PREFIX = "orvanta_pch_"
# The object libraries Qt makes of a target's compiled-in resources.
QT_RESOURCES = re.compile(r"_resources_\d+$")


def read_graph(build):
    """Returns {library: set(linked project libraries)}."""
    with tempfile.TemporaryDirectory() as work:
        dot = Path(work) / "graph.dot"
        subprocess.run(["cmake", f"--graphviz={dot}", "."], cwd=build, check=True,
                       stdout=subprocess.DEVNULL)
        names, edges = {}, []
        for line in dot.read_text().splitlines():
            if m := NODE.match(line):
                if m.group(3) in LIBRARY_SHAPES:
                    names[m.group(1)] = m.group(2)
            elif m := EDGE.match(line):
                edges.append((m.group(1), m.group(2)))
    wanted = {node: name for node, name in names.items()
              if name.startswith(PROJECT_PREFIX) and name not in TEST_LIBRARIES
              and not name.startswith(PCH_DONOR_PREFIX) and not QT_RESOURCES.search(name)}
    graph = {name: set() for name in wanted.values()}
    for source, target in edges:
        if source in wanted and target in wanted and source != target:
            graph[wanted[source]].add(wanted[target])
    return graph


def levels_of(graph):
    levels = {}

    def level(name, path=()):
        if name in path:
            raise SystemExit("link cycle: " + " -> ".join(path + (name,)))
        if name not in levels:
            levels[name] = 1 + max((level(dep, path + (name,)) for dep in graph[name]), default=0)
        return levels[name]

    for name in graph:
        level(name)
    return levels


def folders_of(build, root):
    """Returns {library: its folder (under src/ without the "src/")}, from the
    list of targets the configure writes (tests/source_checks/CMakeLists.txt);
    empty without it."""
    folders = {}
    targets = Path(build) / "orvanta_targets.txt"
    if not targets.exists():
        return folders
    for line in targets.read_text().splitlines():
        key, _, value = line.partition(" ")
        if key == "target":
            name, _, source_dir = value.split(" ", 2)
            folder = Path(source_dir).relative_to(root)
            folders[name] = str(folder.relative_to("src") if folder.parts[:1] == ("src",) else folder)
    return folders


def by_level(levels):
    rows = {}
    for name, level in levels.items():
        rows.setdefault(level, []).append(name)
    return {level: sorted(rows[level]) for level in sorted(rows)}


def print_text(levels, folders, width=78):
    """The highest level first, as the layers stand; long lines wrapped."""
    for level, names in reversed(by_level(levels).items()):
        line = f"{level:2} "
        for name in names:
            short = name[len(PROJECT_PREFIX):]
            cell = f" {short} ({folders[name]})" if name in folders else f" {short}"
            if len(line) + len(cell) > width and line.strip() != str(level):
                print(line)
                line = "   "
            line += cell
        print(line)


def print_mermaid(levels, graph):
    print("```mermaid")
    print("flowchart BT")
    for level, names in by_level(levels).items():
        print(f"  subgraph L{level}[\"level {level}\"]")
        for name in names:
            print(f"    {name[len(PROJECT_PREFIX):]}")
        print("  end")
    # Only the links that set a level, so the picture stays readable.
    for name in sorted(graph):
        for dep in sorted(graph[name]):
            if levels[dep] == levels[name] - 1:
                print(f"  {name[len(PROJECT_PREFIX):]} --> {dep[len(PROJECT_PREFIX):]}")
    print("```")


def main(argv):
    flags = {a for a in argv if a.startswith("--")}
    rest = [a for a in argv if not a.startswith("--")]
    if len(rest) != 1 or flags - {"--mermaid", "--depth"}:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(rest[0]).resolve()
    graph = read_graph(build)
    levels = levels_of(graph)
    if "--depth" in flags:
        print(max(levels.values()))
    elif "--mermaid" in flags:
        print_mermaid(levels, graph)
    else:
        print_text(levels, folders_of(build, Path(__file__).resolve().parent.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
