#!/usr/bin/env python3
"""Reads the #include lines of the sources and checks how the top-level folders depend on each
other: no cycle between folders, and every folder only on those below it. Prints the graph with
--graph. Exits 1 on a cycle or a dependency that points up."""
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
ON_TOP = {"tools", "tests", "bench", "web"}
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|S|def)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_graph(root):
    edges = {}
    for top in sorted(set(ALLOWED) | ON_TOP):
        base = os.path.join(root, top)
        for dirpath, _, files in os.walk(base):
            for name in files:
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for target in INCLUDE.findall(text):
                    first = target.split("/", 1)[0]
                    if "/" in target and first != top and (first in ALLOWED or first in ON_TOP):
                        edges.setdefault((top, first), []).append(os.path.relpath(path, root))
    return edges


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
    if not failed:
        print("folders: no include cycle, every dependency points down")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
