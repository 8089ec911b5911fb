# Shared shell helpers for the run, test and CI scripts. Source it; it defines functions only.

# pelmora_apt_install PACKAGE...: installs the packages with apt-get, as root or through sudo.
# Without either it says which command to run and returns 1.
pelmora_apt_install() {
  local sudo=""
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null; then
      sudo=sudo
    else
      echo "Pelmora needs these packages, and installing them needs root; this user is not root and" >&2
      echo "there is no sudo. Run as root, then start this script again:" >&2
      echo "  apt-get update && apt-get install -y --no-install-recommends $*" >&2
      return 1
    fi
  fi
  echo "Installing: $*"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null || return 1
}

# pelmora_fuzzer_runtime: prints the path of libFuzzer's runtime of the clang in use, or nothing
# when that clang has none installed. Newer clangs keep it per target (libclang_rt.fuzzer.a in the
# runtime folder), older ones by architecture (libclang_rt.fuzzer-x86_64.a).
pelmora_fuzzer_runtime() {
  local dir f
  dir=$(clang --print-runtime-dir 2>/dev/null) || dir=""
  for f in "$dir/libclang_rt.fuzzer.a" "$dir/libclang_rt.fuzzer-x86_64.a" \
           "$(clang -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null)"; do
    case "$f" in /*) [ -f "$f" ] && { echo "$f"; return 0; } ;; esac
  done
  return 0
}

# pelmora_deps: installs with apt-get whatever the build and the tests need and is missing. The
# fuzzing runtime must be the one of the clang that builds: once clang is there, the
# libclang-rt-N-dev of its major version N is added when that clang finds no runtime.
pelmora_deps() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v make >/dev/null || need+=(make)
  command -v clang++ >/dev/null || need+=(clang)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix)
  command -v x86_64-w64-mingw32-windres >/dev/null || need+=(binutils-mingw-w64-x86-64)
  command -v wine >/dev/null || need+=(wine wine64)
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xdpyinfo >/dev/null || need+=(x11-utils)
  command -v xwininfo >/dev/null || need+=(x11-utils)
  [ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
  [ -x /usr/bin/import ] || need+=(imagemagick)
  [ -d /usr/src/googletest/googletest ] || need+=(googletest)
  [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v flock >/dev/null || need+=(util-linux)
  command -v pgrep >/dev/null || need+=(procps)
  command -v fc-list >/dev/null || need+=(fontconfig)
  [ -d /usr/share/fonts/truetype/dejavu ] || need+=(fonts-dejavu-core)
  if [ ${#need[@]} -gt 0 ]; then
    pelmora_apt_install "${need[@]}" || return 1
  fi
  if [ -z "$(pelmora_fuzzer_runtime)" ]; then
    local major
    major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
    if [ -z "$major" ]; then
      echo "clang does not run (clang -dumpversion printed nothing): cannot tell which fuzzing runtime it needs" >&2
      return 1
    fi
    pelmora_apt_install "libclang-rt-$major-dev" || return 1
    if [ -z "$(pelmora_fuzzer_runtime)" ]; then
      echo "clang $major finds no libFuzzer runtime even with libclang-rt-$major-dev installed" \
           "(looked in $(clang --print-runtime-dir 2>/dev/null))" >&2
      return 1
    fi
  fi
}

# pelmora_start_xvfb [reuse]: makes DISPLAY name an X display for the tests: an Xvfb of our own on a
# free display number (PELMORA_SCREEN, 1024x768x24 by default), its pid in PELMORA_XVFB_PID (stop
# it with pelmora_stop_xvfb; only what we started is stopped). A display that DISPLAY already names
# is used instead only when asked for, by the argument "reuse" or PELMORA_USE_DISPLAY=1: tests on a
# desktop's own display would take over its pointer and switch its colour depth. On return,
# PELMORA_USE_DISPLAY=1 is exported, so that the end-to-end tests use the display chosen here.
pelmora_start_xvfb() {
  PELMORA_XVFB_PID=""
  if { [ "${1:-}" = reuse ] || [ "${PELMORA_USE_DISPLAY:-}" = 1 ]; } &&
     [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    export PELMORA_USE_DISPLAY=1
    return 0
  fi
  local screen=${PELMORA_SCREEN:-1024x768x24}
  local n=${PELMORA_DISPLAY_FIRST:-90}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 "$screen" -nolisten tcp -ac >/dev/null 2>&1 &
  PELMORA_XVFB_PID=$!
  export DISPLAY=":${n}"
  local i
  for i in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then
      export PELMORA_USE_DISPLAY=1
      return 0
    fi
    if ! kill -0 "$PELMORA_XVFB_PID" 2>/dev/null; then
      # Another starter took the same number at the same moment: try the next one.
      n=$((n + 1))
      Xvfb ":${n}" -screen 0 "$screen" -nolisten tcp -ac >/dev/null 2>&1 &
      PELMORA_XVFB_PID=$!
      export DISPLAY=":${n}"
    fi
    sleep 0.1
  done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}

pelmora_stop_xvfb() {
  if [ -n "${PELMORA_XVFB_PID:-}" ]; then
    kill "$PELMORA_XVFB_PID" 2>/dev/null
    wait "$PELMORA_XVFB_PID" 2>/dev/null
    PELMORA_XVFB_PID=""
  fi
}

# pelmora_wine_env PREFIX: the environment for a quiet Wine with the given prefix, made once
# (wineboot -i, about 15 s) under a lock so parallel starters wait for one another. The prefix is
# marked ready only when wineboot succeeded; otherwise this says what failed and returns 1, and the
# next call tries again. PELMORA_WINEDLLOVERRIDES, when set, replaces the DLL overrides (the test of
# the options page's browser runs once with Wine's HTML library enabled).
pelmora_wine_env() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="${PELMORA_WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d}"
  export WINEARCH=win64
  [ -f "$WINEPREFIX/.pelmora-ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")" || return 1
  (
    flock 9
    [ -f "$WINEPREFIX/.pelmora-ready" ] && exit 0
    log="$WINEPREFIX.wineboot.log"
    status=0
    wineboot -i >"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
      echo "Making the Wine prefix $WINEPREFIX failed: wineboot -i ended with status $status." >&2
      echo "Its last lines (all of them in $log):" >&2
      tail -n 15 "$log" >&2
      exit 1
    fi
    wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Making the Wine prefix $WINEPREFIX failed: wineboot -i reported success but left no" \
           "registry ($WINEPREFIX/system.reg); its output is in $log" >&2
      exit 1
    fi
    touch "$WINEPREFIX/.pelmora-ready"
  ) 9>"$WINEPREFIX.lock"
}

# pelmora_bench_session NAME WIN: what both timed benchmarks set up before they measure: the two
# programs they compare (pelmora.exe and the minimal window of the Windows build WIN), wine and
# xdotool, a display, the Wine environment, and a scratch folder in $work. Sets $bar_exe and
# $min_exe; a program the benchmark starts goes in $running_pid, which the exit's clean-up kills,
# with the folder and the display and Wine server it started.
pelmora_bench_session() {
  bar_exe=$2/pelmora.exe
  min_exe=$2/bench/bench_win_minimal_window.exe
  local f tool
  for f in "$bar_exe" "$min_exe"; do
    [ -f "$f" ] || { echo "missing $f: build the targets pelmora and bench_win_minimal_window" >&2; exit 2; }
  done
  for tool in wine xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
  done
  pelmora_start_xvfb || exit 2
  pelmora_wine_env "${PELMORA_WINEPREFIX:-$2/wineprefix}"
  work=$(mktemp -d "${TMPDIR:-/tmp}/pelmora-$1-XXXXXX")
  running_pid=""
  trap pelmora_bench_cleanup EXIT
}

pelmora_bench_cleanup() {
  if [ -n "$running_pid" ] && kill -0 "$running_pid" 2>/dev/null; then
    kill -9 "$running_pid" 2>/dev/null
    wait "$running_pid" 2>/dev/null
  fi
  rm -rf "$work"
  if [ -n "${PELMORA_XVFB_PID:-}" ]; then
    wineserver -k 2>/dev/null
    pelmora_stop_xvfb
  fi
}
