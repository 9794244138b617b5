#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# then replays the fuzz inputs and fuzzes each harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every phase prints how long it took: the whole run has to stay well inside
# CI's time on a busy two-core machine.
started=$SECONDS
phase_start=$SECONDS
phase_done() {
  echo "== $1: $((SECONDS - phase_start)) s (total $((SECONDS - started)) s)"
  phase_start=$SECONDS
}

bash scripts/install-deps.sh
phase_done "install"
# The compiler gets every core the machine gives this process.
jobs=${MARLO_JOBS:-$(nproc)}

run_suite() {
  local name=$1 dir=$2; shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  phase_done "$name build"
  # Each test starts its own drive simulator where it needs one; tests that use
  # the shared virtual CAN bus must not run side by side.
  (cd "$dir" && ctest --output-on-failure --timeout 600)
  phase_done "$name tests"
}

export QT_QPA_PLATFORM=offscreen
run_suite normal build

# Process-lifetime singletons (Global, the language manager, per-thread
# formula engines) are never freed by design; see tests/lsan.supp.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The benchmarks are built and run from the normal build only.
run_suite sanitizer build-asan -DMARLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMARLO_BUILD_BENCH=OFF

bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
phase_done "fuzz"
