#!/usr/bin/env python3
"""Runs every Google Benchmark program of a Release build and prints the
performance record's table: each program with its benchmarks, their times, the
machine's load average while the program ran, and the target where
docs/performance.md names one for the benchmark ("target 2 ms").

    python3 scripts/benchmark_record.py build/rel/bin [program ...] > record.md
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def known_targets():
    """Benchmark name -> target text, from the performance record: a "target 2 ms"
    beside a single benchmark's name, or the cell of a table's "Target" column."""
    targets = {}
    path = os.path.join(ROOT, "docs", "performance.md")
    target_column = None
    with open(path, encoding="utf-8") as record:
        for line in record:
            cells = [c.strip() for c in line.strip().strip("|").split("|")] if line.startswith("|") else []
            if cells and not re.search(r"`BM_", line):
                lowered = [c.lower() for c in cells]
                if "target" in lowered:
                    target_column = lowered.index("target")
                elif not all(set(c) <= set("-: ") for c in cells):
                    target_column = None
                continue
            if not cells:
                target_column = None
            names = re.findall(r"`(BM_[A-Za-z0-9_/,]+)`", cells[0] if cells else line)
            found = re.search(r"target:? (?:under )?([0-9.]+ ?(?:ns|µs|us|ms|s|MB|GB))", line)
            if found and len(names) == 1:
                targets.setdefault(names[0], found.group(1))
            elif target_column is not None and target_column < len(cells) and cells[target_column]:
                values = re.split(r"[;,] ", cells[target_column])
                for i, name in enumerate(names):
                    value = values[i] if len(values) == len(names) else cells[target_column]
                    targets.setdefault(name.split(",")[0].split("/")[0], value)
    return targets


def programs(folder):
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if re.search(r"_benchmarks?$", name) and os.access(path, os.X_OK):
            yield name, path


def readable(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def run(path):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        before = os.getloadavg()[0]
        subprocess.run([path, f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        after = os.getloadavg()[0]
        try:
            data = json.load(open(out.name, encoding="utf-8"))
        except (OSError, ValueError):
            return [], before, after
    rows = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or "real_time" not in b:
            continue
        seconds = b["real_time"] * UNITS.get(b.get("time_unit", "ns"), 1e-9)
        rows.append((b["name"], seconds))
    return rows, before, after


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "rel", "bin")
    chosen = set(sys.argv[2:])
    targets = known_targets()
    print("| Program | Benchmark | Time | Load (1 min, before/after) | Target |")
    print("|---|---|---|---|---|")
    for name, path in programs(folder):
        if chosen and name not in chosen:
            continue
        rows, before, after = run(path)
        if not rows:
            print(f"| `{name}` | (no result) | | {before:.1f} / {after:.1f} | |")
            continue
        for bench, seconds in rows:
            base = bench.split("/iterations:")[0]
            target = targets.get(base) or targets.get(base.split("/")[0], "none set")
            print(f"| `{name}` | `{base}` | {readable(seconds)} | {before:.1f} / {after:.1f} | {target} |")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
