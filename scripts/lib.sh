# Shared shell helpers for the run, test and CI scripts. Source it; it defines functions only.

# pelmora_deps: installs with apt-get whatever the build and the tests need and is missing.
pelmora_deps() {
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v make >/dev/null || need+=(make)
  command -v clang++ >/dev/null || need+=(clang)
  [ -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ] \
    || ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 \
    || need+=(libclang-rt-14-dev)
  command -v g++ >/dev/null || need+=(g++)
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
  [ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  command -v flock >/dev/null || need+=(util-linux)
  command -v pgrep >/dev/null || need+=(procps)
  command -v fc-list >/dev/null || need+=(fontconfig)
  [ -d /usr/share/fonts/truetype/dejavu ] || need+=(fonts-dejavu-core)
  if [ ${#need[@]} -gt 0 ]; then
    echo "Installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  fi
}

# pelmora_start_xvfb: makes sure DISPLAY names a working X display. When none is set, starts
# Xvfb on a free display number and remembers its pid in PELMORA_XVFB_PID (stop it with
# pelmora_stop_xvfb; only what we started is stopped).
pelmora_start_xvfb() {
  PELMORA_XVFB_PID=""
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=${PELMORA_DISPLAY_FIRST:-90}
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":${n}" -screen 0 "${PELMORA_SCREEN:-1024x768x24}" -nolisten tcp -ac >/dev/null 2>&1 &
  PELMORA_XVFB_PID=$!
  export DISPLAY=":${n}"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    if ! kill -0 "$PELMORA_XVFB_PID" 2>/dev/null; then
      # Another starter took the same number at the same moment: try the next one.
      n=$((n + 1))
      Xvfb ":${n}" -screen 0 "${PELMORA_SCREEN:-1024x768x24}" -nolisten tcp -ac >/dev/null 2>&1 &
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
# (wineboot -i, about 15 s) under a lock so parallel starters wait for one another.
pelmora_wine_env() {
  export WINEPREFIX="$1"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"
  export WINEARCH=win64
  if [ ! -f "$WINEPREFIX/.pelmora-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
      flock 9
      if [ ! -f "$WINEPREFIX/.pelmora-ready" ]; then
        wineboot -i >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.pelmora-ready"
      fi
    ) 9>"$WINEPREFIX.lock"
  fi
}
