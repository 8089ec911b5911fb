#!/usr/bin/env bash
# Runs a Windows program under Wine, in the Wine prefix of the build folder that holds it and on
# an X display of its own (or the one DISPLAY names when PELMORA_USE_DISPLAY=1 allows it). ctest
# uses it as the cross build's emulator.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib.sh"

exe=$1
shift
if [ -z "${PELMORA_WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$exe")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ -f "$dir/CMakeCache.txt" ] || dir=$(cd "$(dirname "$exe")" && pwd)
  PELMORA_WINEPREFIX="$dir/wineprefix"
fi
pelmora_wine_env "$PELMORA_WINEPREFIX" || exit 1
pelmora_start_xvfb || exit 1
started_display=$PELMORA_XVFB_PID

wine "$exe" "$@"
rc=$?
if [ -n "$started_display" ]; then
  wineserver -k 2>/dev/null
  pelmora_stop_xvfb
fi
exit $rc
