#!/usr/bin/env python3
"""Checks the include edges between the libraries of the source tree.

Every library folder may include only the libraries below it (see LAYERS). Each
include is resolved to a file as the compiler would find it, so that a relative
path ("../../mainwnd/include/mainwnd/tvscale.h") counts like any other. The
script lists each edge it finds with its count (--list) and exits with 1 when an
edge runs against the direction or the edges form a cycle.

    tools/check_layers.py [--root DIR] [--list]
"""
import argparse
import glob
import os
import re
import sys

# Each library and the libraries it may include. Siblings of one layer (launch,
# properties, wizard, views) do not see each other: where one must reach another,
# it calls an interface it owns and the frame or the application supplies it.
_UI = {"viewbase", "tessel41", "parsers", "catalogue", "core", "res", "platform"}
LAYERS = {
    "platform": set(),
    "tessel41": {"platform"},
    "velimage": {"tessel41", "platform"},
    "res": {"platform"},
    "core": {"res", "platform"},
    "parsers": {"core", "res", "platform"},
    "catalogue": {"core", "res", "platform"},
    "setup": {"catalogue", "core", "res", "platform"},
    "viewbase": {"tessel41", "parsers", "catalogue", "core", "res", "platform"},
    "cataloguewnd": {"tessel41", "catalogue", "core", "res", "platform"},
    "helpwnd": _UI,
    "launch": _UI,
    "properties": _UI | {"helpwnd"},
    "wizard": _UI,
    "views": _UI,
    "mainwnd": _UI | {"helpwnd", "launch", "properties", "wizard", "views"},
    "app": _UI | {"helpwnd", "launch", "properties", "wizard", "views", "mainwnd", "setup",
                  "cataloguewnd"},
    "vlremote": {"platform"},
    "vldos": {"core", "res", "platform"},
}

# Folders outside the libraries that are checked like one of them.
EXTRA = {
    os.path.join("tools", "vlsetup"): ("vlsetup", {"setup", "catalogue", "core", "res", "platform"}),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
SOURCE_EXT = (".cpp", ".h", ".hpp", ".cc")


def folders(root):
    """Every checked folder (relative to root) with its library and what it may include."""
    checked = {lib: (lib, allowed) for lib, allowed in LAYERS.items()}
    checked.update(EXTRA)
    return {f: v for f, v in checked.items() if os.path.isdir(os.path.join(root, f))}


def owner(root, path, checked):
    """The library whose folder holds the file at path, or None."""
    rel = os.path.relpath(os.path.realpath(path), os.path.realpath(root))
    if rel.startswith(os.pardir):
        return None
    best = None
    for folder, (lib, _allowed) in checked.items():
        if rel == folder or rel.startswith(folder + os.sep):
            if best is None or len(folder) > len(best[0]):
                best = (folder, lib)
    return best[1] if best else None


def resolve(root, including, quote, name, own_folder):
    """The file an include names, as the compiler finds it: a quoted name next to the
    including file first, then in the include folders (every library's include/ and
    the including library's own src/). None when it is none of ours (the system's,
    a generated header)."""
    dirs = []
    if quote == '"':
        dirs.append(os.path.dirname(including))
    dirs += sorted(glob.glob(os.path.join(root, "*", "include")))
    dirs.append(os.path.join(root, own_folder, "src"))
    for d in dirs:
        candidate = os.path.normpath(os.path.join(d, name))
        if os.path.isfile(candidate):
            return candidate
    return None


def scan(root, folder, checked):
    """Yields (file, included library) for each include of a file of a known library."""
    base = os.path.join(root, folder)
    for dirpath, _dirs, files in os.walk(base):
        for name in files:
            if not name.endswith(SOURCE_EXT):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                quote, included = m.group(1), m.group(2).strip()
                target = resolve(root, path, quote, included, folder)
                if target is not None:
                    lib = owner(root, target, checked)
                else:
                    # Not on disk (generated, or not written yet): its first folder names it.
                    first = included.split("/", 1)[0]
                    lib = first if "/" in included and first in LAYERS else None
                if lib is not None:
                    yield os.path.relpath(path, root), lib


def find_cycle(edges):
    """Returns one cycle of the graph as a list of nodes, or None."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, stack):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, stack)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--list", action="store_true", help="print every edge with its count")
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    checked = folders(root)
    counts = {}
    bad = []
    for folder, (lib, allowed) in sorted(checked.items()):
        for path, target in scan(root, folder, checked):
            if target == lib:
                continue
            counts[(lib, target)] = counts.get((lib, target), 0) + 1
            if target not in allowed:
                bad.append(f"{path}: {lib} includes {target}, which is not below it")

    if args.list:
        for (a, b), n in sorted(counts.items()):
            print(f"{a} -> {b}  ({n})")
    cycle = find_cycle(counts)
    if cycle:
        bad.append("cycle: " + " -> ".join(cycle))
    for line in bad:
        print("layers: " + line, file=sys.stderr)
    if bad:
        return 1
    if not args.list:
        print(f"layers: {len(counts)} edges between libraries, all downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
