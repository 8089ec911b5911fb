#!/usr/bin/env bash
# Builds Pelmora and runs every test tier: the native unit tests and fuzz targets, the in-process
# Win32 tests under Wine, and the end-to-end tests of pelmora.exe under Wine on a virtual display.
# Installs what it needs with apt-get on a fresh Debian machine.
set -eu -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

pelmora_deps || exit 1
jobs=$(nproc 2>/dev/null || echo 2)

b=${PELMORA_BUILD_ROOT:-build}
cmake -S . -B "$b/win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$b/win" -j "$jobs"
cmake -S . -B "$b/native" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPELMORA_WIN_BUILD_DIR="$root/$b/win" >/dev/null
cmake --build "$b/native" -j "$jobs"

# The tiers run on a display of their own (see pelmora_start_xvfb), which the end-to-end tests take
# over from here.
export PELMORA_WINEPREFIX="$root/$b/win/wineprefix"
cleanup() {
  if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
  pelmora_stop_xvfb
}
trap cleanup EXIT
pelmora_start_xvfb || exit 1
pelmora_wine_env "$PELMORA_WINEPREFIX" || exit 1

log=$(mktemp)
status=0
ctest --test-dir "$b/native" --output-on-failure -L 'unit|fuzz' 2>&1 | tee -a "$log" || status=1
ctest --test-dir "$b/win" --output-on-failure 2>&1 | tee -a "$log" || status=1
ctest --test-dir "$b/native" --output-on-failure -L e2e 2>&1 | tee -a "$log" || status=1

# One closing line over all tiers.
summary=$(awk '/tests passed, [0-9]+ tests failed out of/ {
    for (i = 1; i <= NF; i++) { if ($i == "failed") f += $(i - 2); if ($i == "of") t += $(i + 1) } }
  END { printf "%d passed, %d failed", t - f, f }' "$log")
rm -f "$log"
echo
echo "tests: $summary"
case "$summary" in *" 0 failed") ;; *) status=1 ;; esac
exit $status
