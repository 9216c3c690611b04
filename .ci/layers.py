#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or
when two libraries include each other.

usage: layers.py BUILD_DIR

The layers, lowest first: base and os; the rendering library, the physics
libraries and the advertising client; the engine; the application frame;
the game; the programs (the entry point app/main and the tools). A file's
library is the target its object is built into (the build's
compile_commands.json); a header belongs to the library that builds the
sources of its folder, else to the nearest folder's library.
"""
import json
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Folder prefixes of each layer, lowest first; the longest prefix decides.
LAYERS = [
    ("base and os", ["base/", "os/"]),
    ("rendering, physics and ads", ["renderlib/", "phbase/", "phdynamics/", "phcollide/", "phvehicle/", "adclient/"]),
    ("engine", ["engine/"]),
    ("application frame", ["app/"]),
    ("game", ["game/"]),
    ("programs", ["app/main/", "tools/"]),
]
SOURCES = (".cpp", ".c", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    best, level = "", None
    for i, (_, prefixes) in enumerate(LAYERS):
        for prefix in prefixes:
            if path.startswith(prefix) and len(prefix) > len(best):
                best, level = prefix, i
    return level


def libraries(build):
    """file -> library, for the sources of the libraries and their headers."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    owner, by_folder = {}, {}
    for c in commands:
        source = os.path.relpath(os.path.join(c["directory"], c["file"]), TOP)
        m = re.search(r"CMakeFiles/([^/]+)\.dir/", c.get("output", "") or c["command"])
        if not m or layer_of(source) is None or re.match(r"(test|bench|fuzz)_", m.group(1)):
            continue
        owner[source] = m.group(1)
        by_folder.setdefault(os.path.dirname(source), set()).add(m.group(1))
    for folder, _, names in os.walk(TOP):
        rel = os.path.relpath(folder, TOP)
        if layer_of(rel + "/") is None:
            continue
        for name in names:
            path = os.path.join(rel, name)
            if name.endswith(".h") and path not in owner:
                parent = rel
                while parent and len(by_folder.get(parent, ())) != 1:
                    parent = os.path.dirname(parent)
                if parent:
                    owner[path] = next(iter(by_folder[parent]))
    return owner


def main():
    if len(sys.argv) != 2:
        print("usage: layers.py BUILD_DIR", file=sys.stderr)
        return 2
    owner = libraries(os.path.abspath(sys.argv[1]))
    faults, edges = [], {}
    for path in sorted(owner):
        if not path.endswith(SOURCES):
            continue
        with open(os.path.join(TOP, path), encoding="utf-8", errors="replace") as f:
            included = INCLUDE.findall(f.read())
        for header in included:
            if not os.path.isfile(os.path.join(TOP, header)) or layer_of(header) is None:
                continue
            if layer_of(header) > layer_of(path):
                faults.append(f"{path} includes {header}, of the layer above it "
                              f"({LAYERS[layer_of(header)][0]})")
            a, b = owner[path], owner.get(header)
            if b and a != b:
                edges.setdefault((a, b), path + " includes " + header)
    for (a, b), example in sorted(edges.items()):
        if a < b and (b, a) in edges:
            faults.append(f"{a} and {b} include each other: {example}; {edges[(b, a)]}")
    for fault in faults:
        print("layers: " + fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
