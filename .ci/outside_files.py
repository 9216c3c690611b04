#!/usr/bin/env python3
"""Fails when a build reads a file from outside the repository that no
package of orx.sh's lists provides.

usage: outside_files.py BUILD_DIR PACKAGE...

The files a build reads from outside the repository and its build folder:
- the headers of every object (ninja's deps log);
- every absolute path in the build's commands (the compilers, ccache and the
  other tools, the libraries on the link lines), the tools the commands call
  by name, and the -l libraries as the linker finds them;
- every absolute path that CMake found at configure time (CMakeCache.txt:
  cmake, ninja, pkg-config, the packages' configuration files);
- the fonts that the sample data's sources under data/ name ("font NAME",
  read from the folder ORX_TRUETYPE_DIR of the cache).

A file is provided when dpkg says which installed package holds it and that
package is in the closure of the listed packages under Depends and
Pre-Depends (every installed alternative counts), together with git and the
packages every Debian system has (Essential or Priority required). A file
that no package holds, or one from a package outside the closure, is
reported, and the script exits with 1.
"""
import os
import re
import shutil
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def inside(path, build):
    return path.startswith(TOP + "/") or path.startswith(build + "/")


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", build, *args], check=True, capture_output=True, text=True).stdout


def library_dirs():
    out = subprocess.run(["g++", "-print-search-dirs"], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("libraries: ="):
            return [os.path.normpath(d) for d in line[len("libraries: ="):].split(":") if d]
    return []


def find_library(name, dirs):
    for d in dirs:
        for suffix in (".so", ".a"):
            path = os.path.join(d, "lib" + name + suffix)
            if os.path.exists(path):
                return path
    return None


def files_read(build):
    """The outside files the build reads, each with what reads it."""
    found = {}

    def add(path, why):
        path = os.path.normpath(path)
        if not inside(path, build) and os.path.isfile(path):
            found.setdefault(path, why)

    for line in ninja(build, "-t", "deps").splitlines():
        if line.startswith("    /"):
            add(line.strip(), "a header of the build")

    dirs = library_dirs()
    for command in ninja(build, "-t", "commands").splitlines():
        for segment in re.split(r"&&|\|\||;|\|", command):
            words = segment.split()
            if not words:
                continue
            if words[0] not in ("cd", ":") and "/" not in words[0] and "=" not in words[0]:
                tool = shutil.which(words[0])
                if tool:
                    add(tool, "a tool of the build")
            for word in words:
                for path in re.findall(r"(?:^|[=:,])(/[^\s:,'\"]+)", word):
                    add(path, "named by the build's commands")
                if word.startswith("-l") and len(word) > 2:
                    library = find_library(word[2:], dirs)
                    if library:
                        add(library, "a library of the link lines")

    fonts = None
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            m = re.match(r"([^#/][^:=]*):(?:FILEPATH|PATH|STRING)=(/\S+)$", line.strip())
            if m:
                add(m.group(2), "found by CMake")
                if m.group(1) == "ORX_TRUETYPE_DIR":
                    fonts = m.group(2)

    for folder, _, names in os.walk(os.path.join(TOP, "data")):
        for name in names:
            source = os.path.join(folder, name)
            if not fonts or not name.endswith((".texd", ".metd")):
                continue
            with open(source, encoding="utf-8", errors="replace") as f:
                named = re.findall(r"^\s*font\s+(\S+)", f.read(), re.M)
            for font in named:
                path = os.path.join(fonts, font)
                why = "a font of " + os.path.relpath(source, TOP)
                if os.path.isfile(path):
                    add(path, why)
                else:
                    found.setdefault(path, why + ", missing on this machine")
    return found


def installed_packages():
    """name -> (fields) of every installed package in dpkg's status file."""
    packages = {}
    with open("/var/lib/dpkg/status") as status:
        for block in status.read().split("\n\n"):
            fields, key = {}, None
            for line in block.splitlines():
                if line[:1] in (" ", "\t") and key:
                    fields[key] += "\n" + line
                elif ":" in line:
                    key, _, value = line.partition(":")
                    fields[key] = value.strip()
            if "Package" in fields and fields.get("Status", "").endswith(" installed"):
                packages[fields["Package"]] = fields
    return packages


def closure(roots, packages):
    providers = {}
    for name, fields in packages.items():
        providers.setdefault(name, set()).add(name)
        for provided in fields.get("Provides", "").split(","):
            provided = re.sub(r"\(.*?\)|:\S+", "", provided).strip()
            if provided:
                providers.setdefault(provided, set()).add(name)
    todo = [r for r in roots if r in packages]
    todo += [n for n, f in packages.items() if f.get("Essential") == "yes" or f.get("Priority") == "required"]
    seen = set()
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        fields = packages[name]
        for field in ("Depends", "Pre-Depends"):
            for group in fields.get(field, "").split(","):
                for alternative in group.split("|"):
                    wanted = re.sub(r"\(.*?\)|\[.*?\]|:\S+", "", alternative).strip()
                    todo.extend(providers.get(wanted, ()))
    return seen


def owners(paths):
    """path -> package name, for the paths dpkg knows (as given, resolved or
    under the merged /usr)."""
    candidates = {}
    for path in paths:
        forms = {path, os.path.realpath(path)}
        forms |= {f[len("/usr"):] for f in list(forms) if f.startswith("/usr/")}
        for form in forms:
            candidates.setdefault(form, set()).add(path)
    result = subprocess.run(["dpkg-query", "-S", *sorted(candidates)], capture_output=True, text=True).stdout
    owner = {}
    for line in result.splitlines():
        package, _, form = line.partition(": ")
        for path in candidates.get(form.strip(), ()):
            owner.setdefault(path, package.split(",")[0].split(":")[0].strip())
    return owner


def main():
    if len(sys.argv) < 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    roots = set(sys.argv[2:]) | {"git"}
    read = files_read(build)
    packages = installed_packages()
    provided = closure(roots, packages)
    owner = owners([p for p in read if os.path.isfile(p)])
    faults = []
    for path in sorted(read):
        package = owner.get(path)
        if package is None:
            faults.append(f"{path} ({read[path]}): no package holds it")
        elif package not in provided:
            faults.append(f"{path} ({read[path]}): from {package}, which orx.sh's lists do not bring")
    for fault in faults:
        print("outside_files: " + fault, file=sys.stderr)
    print(f"outside_files: {len(read)} files from outside the repository, {len(faults)} not provided")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
