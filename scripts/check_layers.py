#!/usr/bin/env python3
"""Checks the layer order of the sources by their includes.

Usage: check_layers.py <source folder> [<QtWidgets include folder>]

- model/, analysis/, panels/, security/, settings/ and the module seam
  (moduleseam/) never include a header of app/, views/, editors/ or reports/.
- Only the modules themselves, the program's entry (app/main.cpp), which
  registers them, and tests/ include a header of modules/; the rest of the
  program reaches them through moduleseam/.
- wavemill/ includes only its own headers, platform/cpu/, the compiler's
  intrinsics headers and the standard library.
- Qt Widgets headers are included only in the Qt folders (ui/, *_qt/), the
  program's entry (app/main.cpp) and tests/.

A header counts as Qt Widgets when it names the module (<QtWidgets/...>,
<QtWidgets>) or, given the module's include folder, is one of its headers."""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)

LOWER = ("model", "analysis", "panels", "security", "settings", "moduleseam")
HIGHER = ("app", "views", "editors", "reports")
WIDGET_ENTRIES = {"app/main.cpp"}
MODULE_ENTRIES = {"app/main.cpp"}

INTRINSICS = {
    "immintrin.h", "emmintrin.h", "xmmintrin.h", "pmmintrin.h", "tmmintrin.h", "smmintrin.h", "nmmintrin.h",
    "wmmintrin.h", "x86intrin.h", "cpuid.h", "arm_neon.h", "arm_acle.h",
}
# The C++ standard library, with the C headers it provides.
STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
memory memory_resource mutex new numbers numeric optional ostream print queue random ranges ratio regex
scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack stacktrace
stdexcept stop_token streambuf string string_view syncstream system_error thread tuple type_traits
typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h stdarg.h
stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())


def top(path):
    return path.split("/", 1)[0]


def in_qt_folder(rel):
    parts = rel.split("/")[:-1]
    return any(p == "ui" or p.endswith("_qt") for p in parts)


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    root = os.path.abspath(sys.argv[1])
    widgets = set()
    if len(sys.argv) == 3 and os.path.isdir(sys.argv[2]):
        widgets = {name for name in os.listdir(sys.argv[2]) if not name.endswith(".h")}

    def is_widgets(include):
        return include == "QtWidgets" or include.startswith("QtWidgets/") or include in widgets

    problems = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, file)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            layer = top(rel)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for kind, include in INCLUDE.findall(text):
                if kind == '"' and layer in LOWER and top(include) in HIGHER:
                    problems.append(f"{rel}: {layer}/ includes \"{include}\" of the higher layer {top(include)}/")
                if (kind == '"' and top(include) == "modules" and layer not in ("modules", "tests")
                        and rel not in MODULE_ENTRIES):
                    problems.append(f"{rel}: {layer}/ includes \"{include}\" of modules/, which only the modules, "
                                    "app/main.cpp and tests/ include")
                if layer == "wavemill":
                    own = kind == '"' and (include.startswith("wavemill/") or include.startswith("platform/cpu/"))
                    system = kind == "<" and (include in STANDARD or include in INTRINSICS)
                    if not own and not system:
                        problems.append(f"{rel}: wavemill/ includes {kind}{include}"
                                        f"{'>' if kind == '<' else chr(34)}, which is not its own, platform/cpu, "
                                        "an intrinsics header or the standard library")
                if (kind == "<" and is_widgets(include) and layer != "tests" and rel not in WIDGET_ENTRIES
                        and not in_qt_folder(rel)):
                    problems.append(f"{rel}: Qt Widgets header <{include}> outside the Qt folders (ui, *_qt)")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include(s) against the layer order")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
