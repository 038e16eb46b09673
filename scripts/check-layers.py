#!/usr/bin/env python3
"""Reads the #include lines of the sources and checks how the top-level folders depend on each
other: no cycle between folders, and every folder only on those below it; no cycle between the
engine's files either (a header and its source count as one unit); and the engine's folders
include neither SDL nor libpng, which belong to the hosts. Prints the graph with --graph. Exits 1
on any of these."""
import os
import re
import sys

# Each folder and the folders it may include from. The engine's layers run from base (which
# depends on nothing) up to core; tools, tests and benchmarks sit on top and may use anything.
ALLOWED = {
    "base": set(),
    "assets": {"base"},
    "render3d": {"base"},
    "shapes": {"base"},
    "replayer": {"base"},
    "audio": {"base", "replayer"},
    "scenes": {"base", "assets", "render3d", "shapes"},
    "core": {"base", "assets", "render3d", "shapes", "replayer", "audio", "scenes"},
}
ON_TOP = {"desktop", "tools", "tests", "bench", "web", "handheld"}
# Libraries only the hosts may include.
HOST_ONLY = re.compile(r'^\s*#\s*include\s+<(SDL[^>]*|png\.h|pngconf\.h)>', re.M)
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|S|def)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root, tops):
    """(top folder, path relative to root, text) of every source under the given folders."""
    for top in sorted(tops):
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    yield top, os.path.relpath(path, root), f.read()


def folder_graph(root):
    """Edges between folders. The hosts and the tests sit side by side on top of the engine and may
    use each other's pieces (the tools play through the window's sound output, the window saves
    screenshots with the tools' PNG writer), so only edges into the engine's folders count."""
    edges = {}
    for top, rel, text in sources(root, set(ALLOWED) | ON_TOP):
        for target in INCLUDE.findall(text):
            first = target.split("/", 1)[0]
            if "/" in target and first != top and first in ALLOWED:
                edges.setdefault((top, first), []).append(rel)
    return edges


def unit_of(path):
    """A header and its source are one unit: "core/frame" for core/frame.h and core/frame.cpp."""
    return os.path.splitext(path)[0]


def file_graph(root):
    """The engine's units and the units they include, as edges (unit, unit) -> including files. A
    unit is a header with its source; a header without a source of its own (inline helpers, shared
    declarations) is read as part of every file that includes it, so its includes count as theirs."""
    includes = {}
    for _, rel, text in sources(root, ALLOWED):
        if not rel.startswith(os.path.join("assets", "gen")):
            includes[rel] = [t for t in INCLUDE.findall(text) if t.split("/", 1)[0] in ALLOWED]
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
    for _, rel, text in sources(root, ALLOWED):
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
    edges = folder_graph(root)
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
    for (a, b), files in sorted(edges.items()):
        if a in ALLOWED and b not in ALLOWED[a]:
            print(f"{a} must not include {b}: {', '.join(sorted(set(files))[:3])}")
            failed = True
    for group in cycles(file_graph(root)):
        print("include cycle between files: " + ", ".join(group))
        failed = True
    for rel, library in host_includes(root):
        print(f"{rel} includes <{library}>: SDL and libpng belong to the hosts (desktop, tools, web)")
        failed = True
    if not failed:
        print("folders: no include cycle, every dependency points down; files: no include cycle; "
              "no SDL or libpng in the engine")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
