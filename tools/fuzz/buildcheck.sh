#!/usr/bin/env bash
# Builds every fuzz harness as a libFuzzer program (-DKX_FUZZ=ON, clang) in a build folder of its
# own, so that a harness which stops building fails the test suite (ctest fuzz_build_check).
# Only the harnesses and the libraries they link are built, without optimisation or debug
# information, and linked by lld where it is installed: the build is what is checked, not how
# fast the programs run. The folder is kept, so a later run builds only what changed.
# Exit 77 (skipped) without clang.
#   tools/fuzz/buildcheck.sh BUILD_DIR JOBS [COMPILER_LAUNCHER]
set -euo pipefail
build=$1 jobs=$2 launcher=${3:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v clang >/dev/null && command -v clang++ >/dev/null || { echo "no clang: skipped"; exit 77; }
args=(-S "$root" -B "$build" -G Ninja -DKX_FUZZ=ON -DKX_INSTALLER_HELPER=OFF -DCMAKE_BUILD_TYPE=FuzzCheck
      -DCMAKE_C_FLAGS_FUZZCHECK=-O0 -DCMAKE_CXX_FLAGS_FUZZCHECK=-O0)
[[ -n $launcher ]] && args+=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
command -v ld.lld >/dev/null && args+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
mkdir -p "$build"
CC=clang CXX=clang++ cmake "${args[@]}" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
# The generators it builds and runs carry the sanitizers too; the suite's options are not theirs.
env -u ASAN_OPTIONS -u LSAN_OPTIONS -u UBSAN_OPTIONS cmake --build "$build" --parallel "$jobs" --target kx_fuzzers
echo "fuzz harnesses built: $(find "$build/tools/fuzz" -name 'fuzz_*' -type f -perm -u+x | wc -l)"
