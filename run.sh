#!/usr/bin/env bash
# Installs what is missing, builds the firmware simulator, the headless runner, the desktop
# program with what it loads and the simulated-unit tool, and starts the simulator on the demo
# unit. Extra arguments go to the simulator (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./setup/deps.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_INSTALLER_HELPER=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kx_sim kx_headless demo_unit \
  Trailon_Desktop unitsim
exec "$build"/tools/sim/kx_sim --drive-a "$build"/demo-unit/a --drive-b "$build"/demo-unit/b "$@"
