#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: in a normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# then replays the fuzz inputs and fuzzes each harness for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Each test starts its own drive simulator where it needs one; tests that use
  # the shared virtual CAN bus must not run side by side.
  (cd "$dir" && ctest --output-on-failure --timeout 600)
}

export QT_QPA_PLATFORM=offscreen
run_suite build

# Process-lifetime singletons (Global, the language manager, per-thread
# formula engines) are never freed by design; see tests/lsan.supp.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_suite build-asan -DMARLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
