#!/usr/bin/env bash
# Installs the dependencies, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test, the replay of each fuzz
# target's corpus included.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
JOBS=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLEXO_SANITIZE=ON -DPLEXO_WERROR=ON
cmake --build build/test -j "$JOBS"
export QT_QPA_PLATFORM=offscreen
export PLEXO_WORKERS=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
ctest --test-dir build/test --output-on-failure -j "$JOBS" --timeout 600
