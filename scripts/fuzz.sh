#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (address and undefined-behaviour
# sanitizers), replays every kept input — the corpus and each reproducer of a
# fault found once — and then fuzzes each harness for a bounded time.
#   usage: scripts/fuzz.sh [SECONDS_PER_HARNESS]     (default 30; 0 replays only)
# New inputs found while fuzzing go to build-fuzz/new-inputs/, crashes to
# build-fuzz/artifacts/; keep a crash input in fuzz/reproducers/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-30}}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARLO_FUZZ=ON -DMARLO_BUILD_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target marlo-fuzzers

# Reports name their functions only with the LLVM symbolizer, and the leak
# suppressions (fuzz/lsan.supp) match by function name.
if [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/artifacts

failed=0
for bin in build-fuzz/fuzz-bin/*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  kept=()
  for dir in "fuzz/corpus/$name" "fuzz/reproducers/$name"; do
    [ -d "$dir" ] && kept+=("$dir")
  done
  # Replay: every kept input once.
  if [ ${#kept[@]} -gt 0 ]; then
    files=$(find "${kept[@]}" -type f | wc -l)
    if "$bin" -runs=0 "${kept[@]}" >"build-fuzz/$name.replay.log" 2>&1; then
      echo "fuzz replay $name: $files inputs clean"
    else
      echo "fuzz replay $name: FAILED"; tail -n 40 "build-fuzz/$name.replay.log"; failed=1; continue
    fi
  fi
  # Bounded fuzzing from the kept inputs; new inputs land outside the repository.
  if [ "$seconds" -gt 0 ]; then
    mkdir -p "build-fuzz/new-inputs/$name"
    if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="build-fuzz/artifacts/$name-" \
        "build-fuzz/new-inputs/$name" "${kept[@]}" >"build-fuzz/$name.fuzz.log" 2>&1; then
      runs=$(grep -o 'Done [0-9]* runs' "build-fuzz/$name.fuzz.log" | tail -n 1 || true)
      echo "fuzz $name: ${runs:-ran} in ${seconds}s, clean"
    else
      echo "fuzz $name: FAILED"; tail -n 60 "build-fuzz/$name.fuzz.log"; failed=1
    fi
  fi
done
exit $failed
