#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test the tool.
# Idempotent and non-interactive; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite
  libqt5serialport5-dev libqt5serialbus5-dev libqt5serialbus5-plugins
  qtdeclarative5-dev qttools5-dev qttools5-dev-tools
  libqcustomplot-dev libudev-dev libqt5svg5-dev
  qttranslations5-l10n fonts-wqy-microhei sqlite3 libsqlite3-dev
  clang libclang-rt-14-dev llvm-14 libarchive-dev
  xvfb x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
