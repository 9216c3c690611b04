#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or
when two libraries include each other.

usage: layers.py BUILD_DIR [SOURCE_DIR]

The layers, lowest first: base and os; the rendering library, the physics
libraries and the advertising client; the engine; the application frame;
the game; the programs (the entry point app/main and the tools). A file's
library is the target its object is built into (the build's
compile_commands.json); a header belongs to the library that builds the
sources of its folder, else to the nearest folder's library. An include is
followed as the compiler finds it: written in quotes, beside the including
file first ("../../app/..." too), then from the repository root, which is on
every include path; written in angle brackets, from the root.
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
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)', re.M)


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


def resolve(path, quoted, header):
    """The header's path from the root as the compiler finds it, or None."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(path), header))
        if not beside.startswith("..") and os.path.isfile(os.path.join(TOP, beside)):
            return beside
    rooted = os.path.normpath(header)
    return rooted if os.path.isfile(os.path.join(TOP, rooted)) else None


def main():
    global TOP
    if len(sys.argv) not in (2, 3):
        print("usage: layers.py BUILD_DIR [SOURCE_DIR]", file=sys.stderr)
        return 2
    if len(sys.argv) == 3:
        TOP = os.path.abspath(sys.argv[2])
    owner = libraries(os.path.abspath(sys.argv[1]))
    faults, edges = [], {}
    for path in sorted(owner):
        if not path.endswith(SOURCES):
            continue
        with open(os.path.join(TOP, path), encoding="utf-8", errors="replace") as f:
            included = INCLUDE.findall(f.read())
        for quoted, angled in included:
            header = resolve(path, bool(quoted), quoted or angled)
            if header is None or layer_of(header) is None:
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
