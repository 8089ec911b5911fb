#!/usr/bin/env bash
# Start-up benchmark: the time from starting a program under Wine to its window being shown, and
# the peak memory of its process, for pelmora.exe with 100 entries beside a minimal Win32 program
# that only shows a window (bench_win_minimal_window.exe). Both run in one session of one Wine
# prefix on one display, alternately, after one warm-up run each; the medians are printed.
#
#   bench/startup_bench.sh [WIN_BUILD_DIR] [RUNS]
#
# WIN_BUILD_DIR: the Windows build holding pelmora.exe and bench/bench_win_minimal_window.exe
# (default: $PELMORA_BUILD_ROOT/win, else build/win). RUNS: measured runs of each program (default 7).
# PELMORA_BENCH_ENTRIES sets another number of entries (0 for a bar with "Return Dfault" only);
# PELMORA_BENCH_MIX=1 mixes programs, documents and missing files (see entry_path).
# PELMORA_BENCH_STRIP=1 measures copies of both programs stripped of their debug information: Wine
# reads a MinGW image (file alignment below the page size) into private memory whole, debug
# sections included, so a RelWithDebInfo build shows megabytes more peak memory than it ships with.
# Uses the build's Wine prefix (PELMORA_WINEPREFIX wins) and DISPLAY, or an Xvfb of its own.
#
# Time: from just before `wine PROGRAM` to the first moment xdotool finds the program's visible
# main window (polled every few milliseconds). Peak memory: VmHWM of the program's Linux process,
# read from /proc after its window has been up for a second.
# Targets: pelmora.exe within 1.5 times the minimal program's time, and within 10 MB of its peak
# memory.
#
# Then the GDI and USER objects of a start-up whose toolbar holds 5,000 distinct programs
# (bench/bench_win_handles_bench.exe, when it is built; PELMORA_BENCH_OBJECT_ENTRIES sets another
# number): before, at the peak of the build, and with the bar up. Figures only: Windows refuses new
# objects to a process past 10,000 of either kind, Wine does not, so no run here can fail on them.
set -u -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"

win=${1:-$root/${PELMORA_BUILD_ROOT:-build}/win}
win=$(cd "$win" 2>/dev/null && pwd) || { echo "no Windows build folder: ${1:-}" >&2; exit 2; }
runs=${2:-7}
pelmora_bench_session startup-bench "$win"

# The bar's folder and its settings file: 100 entries of real programs, 32-pixel images.
entries=${PELMORA_BENCH_ENTRIES:-100}
mkdir -p "$work/bar" "$work/minimal"
cp "$bar_exe" "$work/bar/"
cp "$min_exe" "$work/minimal/"
stripped=""
if [ "${PELMORA_BENCH_STRIP:-0}" = 1 ]; then
  x86_64-w64-mingw32-strip "$work/bar/pelmora.exe" "$work/minimal/bench_win_minimal_window.exe" || exit 2
  stripped=" (stripped)"
fi
programs=('C:\windows\notepad.exe' 'C:\windows\regedit.exe' 'C:\windows\system32\winver.exe'
          'C:\windows\system32\cmd.exe' 'C:\windows\system32\taskmgr.exe' 'C:\windows\system32\write.exe')
# PELMORA_BENCH_MIX=1: a third programs, a third documents found by their type's association, a
# third files that do not exist; otherwise all programs.
documents=('txt' 'ini' 'bmp' 'htm' 'reg' 'wav')
entry_path() {
  local i=$1
  if [ "${PELMORA_BENCH_MIX:-0}" != 1 ]; then
    printf '%s' "${programs[$((i % 6))]}"
    return
  fi
  case $((i % 3)) in
    0) printf '%s' "${programs[$((i / 3 % 6))]}" ;;
    1) printf 'C:\\users\\Public\\Documents\\document%d.%s' "$i" "${documents[$((i / 3 % 6))]}" ;;
    *) printf 'C:\\nothing\\missing%d.exe' "$i" ;;
  esac
}
settings() {
  local n=$entries i
  printf '[main]\r\nentry=%d\r\ntop=1500\r\nleft=1500\r\nWidth=\r\nSound=1\r\nIconSize=32\r\n' $((n + 1))
  for ((i = 2; i <= n + 1; i++)); do printf '%d=entry%d\r\n' "$i" "$i"; done
  for ((i = 2; i <= n + 1; i++)); do
    printf '[entry%d]\r\nResX=1024\r\nResY=768\r\nRefr=60\r\nColorD=16\r\nButtonNum=%d\r\nCDaudio=0\r\nCDdata=0\r\n' "$i" "$i"
    printf 'CommandLine=no ent\r\nScreenSaver=0\r\nSmd=1\r\nSrcpath=%s\r\nbuttonCap=no ent\r\n' "$(entry_path "$i")"
  done
}
settings > "$work/settings.ini"

now_ns() { date +%s%N; }

# run_once FOLDER EXE TITLE: prints "<milliseconds to the window> <VmHWM kB>", or fails.
run_once() {
  local folder=$1 exe=$2 title=$3 t0 t1 pid hwm i
  t0=$(now_ns)
  (cd "$folder" && exec wine "./$exe") >/dev/null 2>&1 &
  pid=$!
  running_pid=$pid
  t1=""
  for ((i = 0; i < 6000; i++)); do
    if xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" >/dev/null 2>&1; then
      t1=$(now_ns)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
  done
  if [ -z "$t1" ]; then
    echo "$exe: no visible window \"$title\"" >&2
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 1
  fi
  sleep 1
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  local answer
  answer=$(wine taskkill /IM "$exe" 2>&1 | tr -d '\r')
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    # Whose side: taskkill says whether it found a window to post the close to.
    echo "$exe: still running 30 s after the close request; taskkill answered: ${answer:-nothing}" >&2
    kill -9 "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  running_pid=""
  echo "$(((t1 - t0) / 1000000)) ${hwm:-0}"
}

run_bar() {
  cp "$work/settings.ini" "$work/bar/pelmora.ini"
  run_once "$work/bar" pelmora.exe Pelmora
}
run_minimal() { run_once "$work/minimal" bench_win_minimal_window.exe Minimal; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Start-up benchmark under $(wine --version 2>/dev/null), display $DISPLAY, $runs runs each$stripped"
# Warm-up: the Wine server and the shared libraries come up, the bar writes its sound files.
# The first Wine program of a session sometimes ends before its window appears while the session
# comes up: such a run is tried again.
retry() { "$@" || "$@" || "$@"; }
retry run_minimal >/dev/null || exit 1
retry run_bar >/dev/null || exit 1

min_ms=() min_kb=() bar_ms=() bar_kb=()
for ((r = 1; r <= runs; r++)); do
  read -r ms kb < <(retry run_minimal) || exit 1
  min_ms+=("$ms") min_kb+=("$kb")
  read -r ms kb < <(retry run_bar) || exit 1
  bar_ms+=("$ms") bar_kb+=("$kb")
done

m_ms=$(printf '%s\n' "${min_ms[@]}" | median)
b_ms=$(printf '%s\n' "${bar_ms[@]}" | median)
m_kb=$(printf '%s\n' "${min_kb[@]}" | median)
b_kb=$(printf '%s\n' "${bar_kb[@]}" | median)

echo
echo "Time from process start to the window shown (median):"
printf '  %-34s %6s ms   (runs: %s)\n' "minimal Win32 window" "$m_ms" "${min_ms[*]}"
printf '  %-34s %6s ms   (runs: %s)\n' "pelmora.exe, $entries entries" "$b_ms" "${bar_ms[*]}"
awk -v b="$b_ms" -v m="$m_ms" 'BEGIN { r = b / m; printf "  ratio %.2f (target: at most 1.50) %s\n", r, (r <= 1.5 ? "met" : "NOT MET") }'
echo "Peak memory, VmHWM of the process (median):"
awk -v k="$m_kb" 'BEGIN { printf "  %-34s %6.1f MB\n", "minimal Win32 window", k / 1024 }'
awk -v k="$b_kb" -v label="pelmora.exe, $entries entries" 'BEGIN { printf "  %-34s %6.1f MB\n", label, k / 1024 }'
awk -v b="$b_kb" -v m="$m_kb" 'BEGIN { d = (b - m) / 1024; printf "  difference %.1f MB (target: at most 10 MB) %s\n", d, (d <= 10 ? "met" : "NOT MET") }'

handles_exe=$win/bench/bench_win_handles_bench.exe
echo
if [ -f "$handles_exe" ]; then
  mkdir -p "$work/handles"
  cp "$handles_exe" "$work/handles/"
  (cd "$work/handles" && wine ./bench_win_handles_bench.exe "${PELMORA_BENCH_OBJECT_ENTRIES:-5000}") 2>/dev/null \
    | tr -d '\r' || echo "bench_win_handles_bench.exe failed"
else
  echo "Object counts: build the target bench_win_handles_bench to see them"
fi
