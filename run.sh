#!/usr/bin/env bash
# Installs what is missing, builds the firmware simulator and starts it on the demo unit.
# Extra arguments go to the simulator (see --help).
set -euo pipefail
cd "$(dirname "$0")"
./setup/deps.sh
build=build/run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_INSTALLER_HELPER=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target kx_sim demo_unit
exec "$build"/tools/sim/kx_sim --drive-a "$build"/demo-unit/a --drive-b "$build"/demo-unit/b "$@"
