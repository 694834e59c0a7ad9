#!/usr/bin/env python3
"""Checks that every project header a file includes belongs to a target that
the file's own target links: itself, a direct dependency, or a library that a
direct dependency passes on publicly.

Usage: check_include_targets.py <build>/plexo_targets.txt <source folder>

The target map is written by cmake/TargetMap.cmake. A header belongs to the
target that lists it, else to the target that builds the .cpp of the same
name beside it, else to the libraries defined in its folder; a header of no
target is checked for each file that includes it."""

import os
import re
import sys
from collections import defaultdict

LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
OBJECTS = re.compile(r"^\$<TARGET_OBJECTS:([^>]+)>$")


def read_targets(path):
    targets = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "target":
                current = {"type": fields[2], "dir": os.path.normpath(fields[3])}
                targets[fields[1]] = current
            elif current is not None and len(fields) == 2:
                current[fields[0]] = [v for v in fields[1].split(";") if v]
    return targets


def link_names(values):
    """Target names of a link list; $<LINK_ONLY:x> entries are links, not usage."""
    names = []
    for value in values:
        if value.startswith("$<LINK_ONLY:"):
            continue
        names.append(value)
    return names


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    targets = read_targets(sys.argv[1])
    root = os.path.abspath(sys.argv[2])

    sources = {}
    links = {}
    for name, t in targets.items():
        files, direct = [], []
        for value in t.get("SOURCES", []) + t.get("INTERFACE_SOURCES", []):
            m = OBJECTS.match(value)
            if m:
                direct.append(m.group(1))
            elif not value.startswith("$<"):
                files.append(os.path.normpath(os.path.join(t["dir"], value)))
        sources[name] = files
        links[name] = direct + link_names(t.get("LINK_LIBRARIES", []))

    def public_closure(start):
        seen, stack = set(), list(start)
        while stack:
            name = stack.pop()
            if name in seen or name not in targets:
                continue
            seen.add(name)
            stack.extend(link_names(targets[name].get("INTERFACE_LINK_LIBRARIES", [])))
            stack.extend(m.group(1) for m in map(OBJECTS.match, targets[name].get("SOURCES", [])) if m)
        return seen

    allowed = {name: public_closure(links[name]) | {name} for name in targets}

    listed = defaultdict(set)   # file -> targets that list it
    by_stem = defaultdict(set)  # header path of a listed .cpp -> targets
    by_folder = defaultdict(set)
    for name, files in sources.items():
        for path in files:
            listed[path].add(name)
            stem, ext = os.path.splitext(path)
            if ext == ".cpp":
                by_stem[stem + ".h"].add(name)
        if targets[name]["type"] in LIBRARY_TYPES:
            by_folder[targets[name]["dir"]].add(name)

    def owners(path):
        """The targets of a file, and whether one of them is enough (a header
        in a folder of several libraries belongs to them jointly)."""
        found = listed.get(path) or by_stem.get(path)
        if found:
            return found, False
        return by_folder.get(os.path.dirname(path), set()), True

    def resolve(folder, include):
        for base in (folder, root, os.path.join(root, "tests")):
            candidate = os.path.normpath(os.path.join(base, include))
            if os.path.isfile(candidate):
                return candidate
        return None

    def includes_of(path):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for include in INCLUDE.findall(text):
            found = resolve(os.path.dirname(path), include)
            if found:
                yield include, found

    problems = []

    def check(path, mine, joint, where, seen):
        """The includes of a file on behalf of its targets; a header of no
        target (a test folder's helper) is checked for the file including it."""
        for include, found in includes_of(path):
            theirs, _ = owners(found)
            if not theirs:
                if found.endswith(".h") and found not in seen:
                    seen.add(found)
                    check(found, mine, joint, os.path.relpath(found, root), seen)
                continue
            failing = [t for t in sorted(mine) if not theirs & allowed[t]]
            if failing and (not joint or len(failing) == len(mine)):
                problems.append(f"{where}: {'/'.join(failing)} includes \"{include}\" of "
                                f"{'/'.join(sorted(theirs))} without linking it")

    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".") and not d.startswith("build")]
        for file in files:
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, file)
            mine, joint = owners(path)
            if mine:
                check(path, mine, joint, os.path.relpath(path, root), set())
    for problem in sorted(set(problems)):
        print(problem)
    print(f"{len(set(problems))} include(s) of unlinked targets")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
