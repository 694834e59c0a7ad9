#!/usr/bin/env python3
"""The layer check on a tree with planted violations: it fails, reporting each
planted include and nothing that the layers allow."""

import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
script = os.path.join(here, "..", "..", "scripts", "check_layers.py")
run = subprocess.run([sys.executable, script, os.path.join(here, "fixture"), os.path.join(here, "qtwidgets")],
                     capture_output=True, text=True)
with open(os.path.join(here, "expected.txt"), encoding="utf-8") as f:
    expected = f.read().splitlines()
found = run.stdout.splitlines()
ok = run.returncode == 1 and sorted(found[:-1]) == sorted(expected[:-1]) and found[-1:] == expected[-1:]
if not ok:
    print(f"exit status {run.returncode}; reported:")
    print(run.stdout + run.stderr)
    print("expected:")
    print("\n".join(expected))
sys.exit(0 if ok else 1)
