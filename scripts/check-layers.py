#!/usr/bin/env python3
"""Reads the #include lines of the sources and checks how the folders depend on each other: every
folder only on those its layer may use (which leaves no room for a cycle, reported on its own all
the same), and every folder with sources in a layer; no cycle between the engine's files either (a
header and its source count as one unit); and the engine's folders include neither SDL nor
libpng, which belong to the hosts. Prints the graph with --graph. Exits 1 on any of these."""
import os
import re
import sys

# Each folder and the folders it may include from. The engine's layers run from base (which
# depends on nothing) up to core.
ENGINE = {
    "base": set(),
    "assets": {"base"},
    "render3d": {"base"},
    "shapes": {"base"},
    "replayer": {"base"},
    "audio": {"base", "replayer"},
    "scenes": {"base", "assets", "render3d", "shapes"},
    "core": {"base", "assets", "render3d", "shapes", "replayer", "audio", "scenes"},
}
# Above the engine: the host library, the hosts on it side by side (none includes another), the
# test kit, and the tests and benchmarks on top. The tests reach everything; the benchmarks the
# engine, the host library and the test kit, never the tests themselves.
ALL_ENGINE = set(ENGINE)
HOSTS = {"desktop", "tools", "web", "handheld"}
ALLOWED = dict(ENGINE)
ALLOWED.update({
    "host": ALL_ENGINE,
    **{h: ALL_ENGINE | {"host"} for h in HOSTS},
    "tests/kit": ALL_ENGINE | {"host"},
    "tests": ALL_ENGINE | {"host", "tests/kit"} | HOSTS,
    "bench": ALL_ENGINE | {"host", "tests/kit"},
})
# Folders of something else than C, C++ or assembly sources to check (the build's own scripts and
# files, the packaging, the documentation), and folders that are made, not written.
NO_SOURCES = {"cmake", "docs", "packaging", "scripts"}
MADE = re.compile(r"^(build.*|dist|node_modules|\..*)$")
# Libraries only the hosts may include.
HOST_ONLY = re.compile(r'^\s*#\s*include\s+<(SDL[^>]*|png\.h|pngconf\.h)>', re.M)
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|S|def)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The layer a file (or an include's path) belongs to: its top folder, or "tests/kit"."""
    parts = path.replace(os.sep, "/").split("/")
    if len(parts) > 2 and parts[0] == "tests" and parts[1] == "kit":
        return "tests/kit"
    return parts[0]


def sources(root, tops):
    """(layer, path relative to root, text) of every source under the given top folders."""
    for top in sorted(tops):
        base = os.path.join(root, top)
        for dirpath, dirnames, files in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not MADE.match(d))
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield folder_of(rel), rel, f.read()


def top_folders(root):
    """Every top folder with sources that is no made folder."""
    found = set()
    for name in sorted(os.listdir(root)):
        if MADE.match(name) or not os.path.isdir(os.path.join(root, name)):
            continue
        if any(True for _ in sources(root, {name})):
            found.add(name)
    return found


def folder_graph(root, tops):
    """Edges between layers, (from, to) -> including files."""
    edges = {}
    for layer, rel, text in sources(root, tops):
        for target in INCLUDE.findall(text):
            if "/" not in target:
                continue  # a file beside the includer
            to = folder_of(target)
            if to != layer and (to in ALLOWED or os.path.isdir(os.path.join(root, to.split("/")[0]))):
                edges.setdefault((layer, to), []).append(rel)
    return edges


def unit_of(path):
    """A header and its source are one unit: "core/frame" for core/frame.h and core/frame.cpp."""
    return os.path.splitext(path)[0]


def file_graph(root):
    """The engine's units and the units they include, as edges (unit, unit) -> including files. A
    unit is a header with its source; a header without a source of its own (inline helpers, shared
    declarations) is read as part of every file that includes it, so its includes count as theirs."""
    includes = {}
    for _, rel, text in sources(root, ENGINE):
        if not rel.startswith(os.path.join("assets", "gen")):
            includes[rel] = [t for t in INCLUDE.findall(text) if t.split("/", 1)[0] in ENGINE]
    with_source = {unit_of(f) for f in includes if not f.endswith(".h")}

    def reached(path, seen):
        for target in includes.get(path, ()):
            if target in seen:
                continue
            seen.add(target)
            if unit_of(target) in with_source:
                yield target
            else:
                yield from reached(target, seen)

    edges = {}
    for rel in includes:
        for target in reached(rel, set()):
            if unit_of(target) != unit_of(rel):
                edges.setdefault((unit_of(rel), unit_of(target)), []).append(rel)
    return edges


def host_includes(root):
    """(file, library) for every engine file that includes a host-only library."""
    found = []
    for _, rel, text in sources(root, ENGINE):
        if rel.startswith(os.path.join("assets", "gen")):
            continue  # the generators are build-time programs, not the engine
        for library in HOST_ONLY.findall(text):
            found.append((rel, library))
    return found


def find_cycle(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, path):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return path + [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [node])
                if found:
                    return found
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                start = found.index(found[-1])
                return found[start:]
    return None


def cycles(edges):
    """Every group of nodes that reach each other (strongly connected, more than one node)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def connect(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            connect(v)
    return groups


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith("-") else
                           os.path.join(os.path.dirname(__file__), ".."))
    tops = top_folders(root)
    edges = folder_graph(root, tops)
    if "--graph" in sys.argv:
        for (a, b), files in sorted(edges.items()):
            print(f"{a} -> {b} ({len(files)} files)")
    failed = False
    cycle = find_cycle(edges)
    if cycle:
        print("include cycle between folders: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {', '.join(sorted(set(edges[(a, b)]))[:3])}")
        failed = True
    for top in sorted(tops - set(ALLOWED) - NO_SOURCES):
        print(f"{top} is in no layer: give it its place in scripts/check-layers.py")
        failed = True
    for (a, b), files in sorted(edges.items()):
        if b not in ALLOWED.get(a, set()):
            print(f"{a} must not include {b}: {', '.join(sorted(set(files))[:3])}")
            failed = True
    for group in cycles(file_graph(root)):
        print("include cycle between files: " + ", ".join(group))
        failed = True
    for rel, library in host_includes(root):
        print(f"{rel} includes <{library}>: SDL and libpng belong to the hosts (desktop, tools, web)")
        failed = True
    if not failed:
        print(f"folders ({len(tops)}): no include cycle, every dependency points down; files: no include "
              "cycle; no SDL or libpng in the engine")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
