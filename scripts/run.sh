#!/usr/bin/env bash
# Builds pelmora.exe and starts the bar under Wine. The bar runs from build/run/, where it keeps
# its settings file and sound files, in a Wine prefix of its own (build/run/wineprefix): the tests
# end every Wine program of their prefix, and would end a bar started here without its save.
# With a DISPLAY it runs there; without one it runs on its own virtual display, saves a screenshot
# to build/run/screenshot.png after a few seconds and closes the bar again.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

pelmora_deps || exit 1
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build/win -j "$(nproc 2>/dev/null || echo 2)" --target pelmora
mkdir -p build/run
cp build/win/pelmora.exe build/win/title.htm build/run/

had_display=${DISPLAY:-}
pelmora_start_xvfb reuse || exit 1
trap 'pelmora_stop_xvfb' EXIT
pelmora_wine_env "$root/build/run/wineprefix" || exit 1

if [ -n "$had_display" ] && [ -z "$PELMORA_XVFB_PID" ]; then
  echo "Starting the bar on $DISPLAY (close it from its menu, or press Ctrl+C here)"
  trap - EXIT
  exec wine build/run/pelmora.exe
fi

wine build/run/pelmora.exe &
bar=$!
sleep "${PELMORA_SHOT_DELAY:-6}"
import -window root build/run/screenshot.png
echo "Screenshot of the bar: $root/build/run/screenshot.png"
wine taskkill /IM pelmora.exe >/dev/null 2>&1 || true
for _ in $(seq 1 50); do kill -0 "$bar" 2>/dev/null || break; sleep 0.2; done
kill "$bar" 2>/dev/null || true
wineserver -k 2>/dev/null || true
pelmora_stop_xvfb
echo "Settings file: $root/build/run/pelmora.ini"
