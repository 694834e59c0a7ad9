#!/usr/bin/env bash
# Builds the libFuzzer targets of the file and stream readers with clang and runs each
# for about a minute from its seed corpus; any crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${PLEXO_FUZZ_SECONDS:-60}
TARGETS=(fuzz_abif fuzz_scf fuzz_history fuzz_panelrecord fuzz_panelfiles fuzz_pictures)
JOBS=$(( $(nproc) < 8 ? $(nproc) : 8 ))
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLEXO_FUZZ=ON -DPLEXO_TESTS=OFF -DPLEXO_BENCHMARKS=OFF
cmake --build build/fuzz -j "$JOBS" --target "${TARGETS[@]}"
# Seeds cut from the shared real runs at run time; the shared files are never
# copied into the project.
DATA=${PLEXO_TEST_DATA_DIR:-../shared/data}
real_seeds() {
  local out=$1 run="$DATA/runs/identifiler/Identifiler LADDER.fsa" hid="$DATA/runs/ppfusion/PPF_1_FTA_A06_01.hid"
  [ -f "$run" ] && head -c 4096 "$run" > "$out/real_head_4k" && tail -c 4096 "$run" > "$out/real_tail_4k"
  [ -f "$hid" ] && head -c 3000 "$hid" > "$out/hid_head_3k"
  return 0
}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${TARGETS[@]}"; do
  corpus="tests/fuzz/corpus/$target"
  work=$(mktemp -d)
  case "$target" in fuzz_abif|fuzz_scf) real_seeds "$work" ;; esac
  artifacts="build/fuzz/artifacts/$target/"
  mkdir -p "$artifacts"
  echo "== $target: ${SECONDS_PER_TARGET} s from $corpus"
  # New inputs go to a scratch folder; the committed corpus stays as it is.
  "build/fuzz/bin/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "$corpus"
  rm -rf "$work"
done
