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

# Sets key in [section] of an INI file unless it already holds a value.
ini_default() {
  local file=$1 section=$2 key=$3 value=$4
  awk -v s="[$section]" -v k="$key" -v v="$value" '
    $0 == s { insec = 1; seen = 1; print; next }
    /^\[/ { if (insec && !done) { print k "=" v; done = 1 } insec = 0 }
    insec && index($0, k "=") == 1 { if (length($0) == length(k) + 1) { print k "=" v } else { print }; done = 1; next }
    { print }
    END { if (!seen) { print ""; print s }; if (!done) print k "=" v }
  ' "$file" > "$file.tmp" && mv "$file.tmp" "$file"
}

if [ -x ./marlo-drive-sim ] && ! ls /dev/ttyUSB* /dev/ttyACM* >/dev/null 2>&1; then
  sim_port="${MARLO_SIM_PORT:-/tmp/marlo-sim}"
  ./marlo-drive-sim --demo --serial "$sim_port" --can virtualcan:can0 &
  sim_pid=$!
  # The tool's connect button opens the simulated drive straight away.
  ini_default sys/sys.ini RS232 serial "$sim_port"
  # The SocketCAN choice of the CAN tab reaches the simulator's virtual bus.
  export MARLO_SOCKETCAN_PLUGIN="${MARLO_SOCKETCAN_PLUGIN:-virtualcan}"
  echo "No drive attached: the simulated drive answers on $sim_port (RS232, node 1) and on the virtual CAN bus (virtualcan, can0)."
  sleep 0.5
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting with Qt's offscreen platform."
  export QT_QPA_PLATFORM=offscreen
fi
./marloservo3
