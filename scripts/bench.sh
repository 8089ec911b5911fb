#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine, printing their figures. Takes a quarter of an hour:
# the settings benchmark times 1,000 entries saved with one profile call per key (about a minute),
# the window benchmark watches each program idle for 30 s at a time (up to ten minutes).
# Usage: scripts/bench.sh [ini-entries]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

pelmora_deps || exit 1
b=${PELMORA_BUILD_ROOT:-build}
cmake -S . -B "$b/win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build "$b/win" -j "$(nproc 2>/dev/null || echo 2)"
export PELMORA_WINEPREFIX="$root/$b/win/wineprefix"
trap 'if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi; pelmora_stop_xvfb' EXIT
pelmora_start_xvfb || exit 1
pelmora_wine_env "$PELMORA_WINEPREFIX" || exit 1

run() {
  echo
  echo "== $1"
  shift
  tests/wine-run.sh "$@"
}
run "Settings file: engine against per-key profile calls" "$b/win/bench/bench_win_ini_bench.exe" "${1:-1000}"
run "Icon lookup, 200 entries of mixed kinds" "$b/win/bench/bench_win_icon_bench.exe"
run "Toolbar build with 1,000 entries, in-process" "$b/win/bench/bench_win_setload_bench.exe" 1000
run "Adding and removing one entry of 1,000, against a rebuild" "$b/win/bench/bench_win_entries_bench.exe" 1000
run "Following a launched program: the bar's wake-ups while it waits (about 2 minutes)" \
  "$b/win/bench/bench_win_follow_bench.exe"
if [ -x bench/startup_bench.sh ]; then
  echo
  echo "== Start-up: process start to the bar shown, against a minimal window"
  bench/startup_bench.sh "$root/$b/win"
  echo
  echo "== Start-up with 200 entries of mixed kinds (programs, documents, missing files)"
  PELMORA_BENCH_ENTRIES=200 PELMORA_BENCH_MIX=1 bench/startup_bench.sh "$root/$b/win"
fi
if [ -x bench/window_bench.sh ]; then
  echo
  echo "== The collapsed bar idle, and its expansion, against a minimal window (up to 10 minutes)"
  bench/window_bench.sh "$root/$b/win"
fi
