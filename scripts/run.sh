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

project="$PWD"
stage="$project/build/stage"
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

has_display() {
  [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]
}

if [ -x ./marlo-drive-sim ] && ! ls /dev/ttyUSB* /dev/ttyACM* >/dev/null 2>&1; then
  sim_port="${MARLO_SIM_PORT:-/tmp/marlo-sim}"
  ./marlo-drive-sim --demo --serial "$sim_port" --can virtualcan:can0 >/dev/null &
  sim_pid=$!
  # The tool's connect button opens the simulated drive straight away.
  ini_default sys/sys.ini RS232 serial "$sim_port"
  # The SocketCAN choice of the CAN tab reaches the simulator's virtual bus.
  export MARLO_SOCKETCAN_PLUGIN="${MARLO_SOCKETCAN_PLUGIN:-virtualcan}"
  echo "No drive attached: the simulated drive answers on $sim_port (RS232, node 1) and on the virtual CAN bus (virtualcan, can0)."
  for _ in $(seq 50); do
    [ -e "$sim_port" ] && break
    sleep 0.1
  done
fi

if ! has_display; then
  echo
  echo "No display: DISPLAY and WAYLAND_DISPLAY are not set, so the window cannot be shown here."
  if [ -n "$sim_pid" ]; then
    echo "The tool at work instead, through marlo-cli against the simulated drive:"
    cli=(./marlo-cli --link rs232 --port "$sim_port")
    for od in 100800 100A00; do
      echo "\$ marlo-cli --link rs232 --port $sim_port read $od"
      "${cli[@]}" read "$od" || echo "(marlo-cli exit status $?)"
    done
    echo "\$ marlo-cli --link rs232 --port $sim_port poll 606300 606C00 --seconds 3"
    "${cli[@]}" poll 606300 606C00 --seconds 3 | tail -n 8 || echo "(marlo-cli exit status $?)"
  else
    echo "A drive seems attached (/dev/ttyUSB*, /dev/ttyACM*); read it with marlo-cli, e.g.:"
    echo "  cd $stage && ./marlo-cli --link rs232 --port /dev/ttyUSB0 poll 606300 606C00 --seconds 3"
  fi
  echo
  echo "To use the window, run this script again in a terminal of a desktop session"
  echo "(where DISPLAY or WAYLAND_DISPLAY is set), or show it on a remote or virtual display:"
  echo "  ssh -X this-machine bash $project/scripts/run.sh"
  echo "  Xvfb :99 &  DISPLAY=:99 bash $project/scripts/run.sh      (then look at it with a screenshot or VNC)"
  exit 0
fi

./marloservo3
