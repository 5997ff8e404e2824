#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# With CI=true (or KX_SANITIZE=1) the build uses AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./setup/deps.sh
sanitize=OFF
[[ "${CI:-}" == "true" || "${KX_SANITIZE:-0}" == "1" ]] && sanitize=ON
build=build/test-$([[ $sanitize == ON ]] && echo asan || echo plain)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SANITIZE=$sanitize -DKX_WERROR=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# On request (KX_RELEASE_CHECK=1), a Release build (-O3) of the deliverables alone, to see the
# optimiser's own warnings; only the test builds turn warnings into errors.
if [[ "${KX_RELEASE_CHECK:-0}" == "1" ]]; then
  cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DKX_INSTALLER_HELPER=OFF >/dev/null
  cmake --build build/release-check --parallel "$(nproc)" --target kx_sim Trailon_Desktop ostrabel kx_langlib
fi
export QT_QPA_PLATFORM=offscreen
# Ten frames of each allocation's stack are enough to find it in a report; the default thirty
# cost the desktop's suites about a sixth of their time, spent recording every allocation.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:malloc_context_size=10}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/setup/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"
