#!/usr/bin/env bash
# Installs what is missing, builds, and starts the tool from its staging
# folder. When no drive is attached (no USB serial adapter), the simulated
# drive is started in the background on a pseudo-terminal and on the virtual
# CAN bus, and stopped again when the tool exits.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

stage="$PWD/build/stage"
cd "$stage"

sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

if [ -x ./marlo-drive-sim ] && ! ls /dev/ttyUSB* /dev/ttyACM* >/dev/null 2>&1; then
  sim_port="${MARLO_SIM_PORT:-/tmp/marlo-sim}"
  ./marlo-drive-sim --serial "$sim_port" --can virtualcan:can0 &
  sim_pid=$!
  echo "No drive attached: the simulated drive answers on $sim_port (RS232/RS485, node 1) and on the virtual CAN bus."
  sleep 0.5
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting with Qt's offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
./marloservo3
