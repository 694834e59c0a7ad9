#!/usr/bin/env bash
# Exploring fuzz runs for developers: builds the libFuzzer targets of the file
# and stream readers with clang and runs each from its committed corpus and the
# seeds FuzzSeeds.txt cuts from the shared runs. New inputs go to a scratch
# folder; -m minimises them into the committed corpus. A crash stops the script
# and leaves the input in build/fuzz/artifacts/<target>/. (The tests replay the
# corpus deterministically; this script is not part of them.)
#
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [-k] [-m] [TARGET...]
#     -t  exploring time per target (default 60, or PLEXO_FUZZ_SECONDS)
#     -j  parallel fuzzing jobs per target (default 1)
#     -k  keep going after a crash (fork mode; the crashing inputs stay in the artifacts)
#     -m  add to tests/fuzz/corpus/<target>/ the fewest new inputs that cover the
#         edges the run found beyond it (-set_cover_merge=1 -use_counters=0); the
#         run then starts from the corpus alone, so nothing cut from the shared
#         runs enters the project
#     TARGET  fuzz_abif, fuzz_project, ... (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${PLEXO_FUZZ_SECONDS:-60}
FUZZ_JOBS=1
KEEP_GOING=0
MERGE=0
while getopts "t:j:km" option; do
  case "$option" in
    t) SECONDS_PER_TARGET=$OPTARG ;;
    j) FUZZ_JOBS=$OPTARG ;;
    k) KEEP_GOING=1 ;;
    m) MERGE=1 ;;
    *) sed -n '9,18p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  mapfile -t TARGETS < <(sed -n 's/^plexo_fuzzer(\(fuzz_[a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
fi
BUILD_JOBS=$(( $(nproc) < 8 ? $(nproc) : 8 ))
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLEXO_FUZZ=ON -DPLEXO_TESTS=OFF -DPLEXO_BENCHMARKS=OFF
cmake --build build/fuzz -j "$BUILD_JOBS" --target "${TARGETS[@]}"
DATA=${PLEXO_TEST_DATA_DIR:-../shared/data}

# Writes the target's seeds of FuzzSeeds.txt into the folder.
shared_seeds() {
  local target=$1 out=$2 name cut file n=0
  while read -r name cut file; do
    [ "$name" = "$target" ] || continue
    n=$((n + 1))
    [ -f "$DATA/$file" ] || { echo "missing shared file $DATA/$file" >&2; continue; }
    case "$cut" in
      whole) cp "$DATA/$file" "$out/shared_$n" ;;
      head:*) head -c "${cut#head:}" "$DATA/$file" > "$out/shared_$n" ;;
      tail:*) tail -c "${cut#tail:}" "$DATA/$file" > "$out/shared_$n" ;;
    esac
  done < <(grep -v '^#' tests/fuzz/FuzzSeeds.txt)
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${TARGETS[@]}"; do
  corpus="tests/fuzz/corpus/$target"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  seeds=$(mktemp -d)
  [ "$MERGE" = 1 ] || shared_seeds "$target" "$seeds"
  artifacts="build/fuzz/artifacts/$target/"
  mkdir -p "$artifacts"
  echo "== $target: ${SECONDS_PER_TARGET} s from $corpus"
  mode=()
  if [ "$KEEP_GOING" = 1 ]; then
    mode=(-fork="$FUZZ_JOBS" -ignore_crashes=1)
  elif [ "$FUZZ_JOBS" -gt 1 ]; then
    mode=(-fork="$FUZZ_JOBS")
  fi
  "build/fuzz/bin/$target" "${mode[@]}" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "$corpus" "$seeds"
  if [ "$MERGE" = 1 ]; then
    "build/fuzz/bin/$target" -set_cover_merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$corpus" "$work"
  fi
  rm -rf "$work" "$seeds"
done
