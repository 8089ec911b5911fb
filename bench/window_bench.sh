#!/usr/bin/env bash
# Window benchmark: what the collapsed bar costs while it sits idle, and how fast it expands when
# the pointer reaches it, each beside the minimal Win32 program that only shows a window
# (bench_win_minimal_window.exe). Both programs run one at a time in one Wine prefix on one display.
#
#   bench/window_bench.sh [WIN_BUILD_DIR] [EXPANSIONS]
#
# WIN_BUILD_DIR: the Windows build holding pelmora.exe and bench/bench_win_minimal_window.exe
# (default: $PELMORA_BUILD_ROOT/win, else build/win). EXPANSIONS: measured expansions (and resizes)
# per tool (default 15). PELMORA_BENCH_IDLE_SECONDS: the idle window (default 30);
# PELMORA_BENCH_IDLE_ROUNDS: idle windows of each program, alternately (default 3);
# PELMORA_BENCH_ENTRIES: entries of the bar (default 20, programs of the Wine prefix, 32-pixel
# images, a remembered width of five columns). Uses the build's Wine prefix (PELMORA_WINEPREFIX
# wins) and DISPLAY, or an Xvfb of its own. Needs a C compiler and the Xlib headers (libx11-dev,
# installed with apt-get when missing) for bench/x11_configure_probe.c.
#
# Idle: the bar starts with the pointer parked in the far corner of the screen; its first Timer1
# tick collapses it, and Timer1 stops. After a few seconds of settling, the counters of its Linux
# process are read, then again PELMORA_BENCH_IDLE_SECONDS later; likewise for the minimal program.
#   CPU: utime + stime of /proc/PID/stat (clock ticks, 10 ms here), and the nanosecond run time of
#        /proc/PID/task/*/schedstat, which also sees a few microseconds of work.
#   switches: context switches, voluntary and involuntary, summed over the process's threads:
#        each is one time a thread stopped running. A voluntary one is counted when a thread blocks
#        and is woken again: in its wait on the wineserver for a message (a Win32 timer under Wine
#        ends that wait, so each WM_TIMER costs at least one), but also in every wineserver request
#        and X round trip it makes while awake. An involuntary one when a running thread is
#        preempted, on a busy machine often by the wineserver it has just woken with a request, so
#        the split between the two moves with the load of the machine while their sum stays (it is
#        printed beside). The sum is all the waking a program causes, an upper bound on its timer
#        wake-ups, and zero exactly when it never runs.
#   The wineserver: the same counters for the prefix's wineserver in the same window, and the
#        switches of the prefix's other processes (explorer, services, ...). Wine 8's wineserver
#        wakes every 16 ms of its own to keep the shared tick count current (about 62 a second
#        with any program), so its share due to a program is the difference between the rows.
# Two control rows run the same window with the bar expanded and Timer1 polling every 300 ms: with
# the pointer beside the grid (inside the zone that keeps the bar open, over no Wine window), where
# only Timer1 runs, and with the pointer resting on button 1, where the toolbar's tip and its
# pointer tracking poll too. They show what running timers look like in these counters.
#
# Expand latency: bench/x11_configure_probe (native Xlib) selects StructureNotify on the bar's X
# window, starts the clock, moves the pointer onto the visible icon of button 1 of the collapsed
# tile, and stops at the first ConfigureNotify whose size differs from the tile's (it must be the
# grid's size). The pointer is moved either by `xdotool mousemove` started by the probe (the clock
# includes starting xdotool), or by XWarpPointer in the probe itself. The yardstick: the minimal
# program's X window resized to the same size by `xdotool windowsize`, and by XResizeWindow in the
# probe, timed the same way; that is the X round trip, with no program of ours in it. Between
# expansions the pointer goes back to the far corner and the bar collapses at Timer1's next tick
# (that time is printed too). The landing point moves by a few pixels each time: under Wine a
# pointer that comes back to the very pixel at which it last left a Wine window (for a window of
# another X client or the root) brings no WM_MOUSEMOVE, so the bar would not expand.
# Target: the bar's median within 50 ms of the yardstick's median (same tool).
set -u -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/lib.sh"

win=${1:-$root/${PELMORA_BUILD_ROOT:-build}/win}
win=$(cd "$win" 2>/dev/null && pwd) || { echo "no Windows build folder: ${1:-}" >&2; exit 2; }
expansions=${2:-15}
idle_s=${PELMORA_BENCH_IDLE_SECONDS:-30}
rounds=${PELMORA_BENCH_IDLE_ROUNDS:-3}
entries=${PELMORA_BENCH_ENTRIES:-20}
settle_s=3
# The probe's build needs the Xlib headers and a C compiler; the rest comes with the test
# dependencies.
need=()
[ -e /usr/include/X11/Xlib.h ] || need+=(libx11-dev)
command -v cc >/dev/null || need+=(gcc)
if [ ${#need[@]} -gt 0 ]; then pelmora_apt_install "${need[@]}" || exit 2; fi
pelmora_bench_session window-bench "$win"

probe=$work/x11_configure_probe
cc -O2 -o "$probe" "$root/bench/x11_configure_probe.c" -lX11 || { echo "cannot build the X11 probe" >&2; exit 2; }

# The bar's folder and its settings file: programs of the Wine prefix, 32-pixel images, five
# columns wide when expanded (3000 twips x 1.05 over 600-twip cells), at 100,100 pixels.
mkdir -p "$work/bar" "$work/minimal"
cp "$bar_exe" "$work/bar/"
cp "$min_exe" "$work/minimal/"
programs=('C:\windows\notepad.exe' 'C:\windows\regedit.exe' 'C:\windows\system32\winver.exe'
          'C:\windows\system32\cmd.exe' 'C:\windows\system32\taskmgr.exe' 'C:\windows\system32\write.exe')
{
  printf '[main]\r\nentry=%d\r\ntop=1500\r\nleft=1500\r\nWidth=3000\r\nSound=1\r\nIconSize=32\r\n' $((entries + 1))
  for ((i = 2; i <= entries + 1; i++)); do printf '%d=entry%d\r\n' "$i" "$i"; done
  for ((i = 2; i <= entries + 1; i++)); do
    printf '[entry%d]\r\nResX=1024\r\nResY=768\r\nRefr=60\r\nColorD=16\r\nButtonNum=%d\r\nCDaudio=0\r\nCDdata=0\r\n' "$i" "$i"
    printf 'CommandLine=no ent\r\nScreenSaver=0\r\nSmd=1\r\nSrcpath=%s\r\nbuttonCap=no ent\r\n' "${programs[$((i % 6))]}"
  done
} > "$work/settings.ini"

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
far_x=$((screen_w - 20)) far_y=$((screen_h - 20))
# (Without --sync: that waits for a move, which never comes when the pointer is there already.)
park_pointer() { xdotool mousemove "$far_x" "$far_y"; sleep 0.1; }

# ---------------------------------------------------------------------------------------------
# Programs

# start_program FOLDER EXE TITLE: starts it, waits for its visible window; sets prog_pid, prog_wid.
start_program() {
  local folder=$1 exe=$2 title=$3 i
  (cd "$folder" && exec wine "./$exe") >/dev/null 2>&1 &
  prog_pid=$!
  running_pid=$prog_pid
  prog_wid=""
  for ((i = 0; i < 3000; i++)); do
    prog_wid=$(xdotool search --all --onlyvisible --pid "$prog_pid" --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$prog_wid" ] && return 0
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.01
  done
  echo "$exe: no visible window \"$title\"" >&2
  kill -9 "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  running_pid=""
  return 1
}

stop_program() {
  local exe=$1 i
  wine taskkill /IM "$exe" >/dev/null 2>&1
  for ((i = 0; i < 300; i++)); do
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$prog_pid" 2>/dev/null; then
    echo "$exe: still running 30 s after the close request" >&2
    kill -9 "$prog_pid" 2>/dev/null
  fi
  wait "$prog_pid" 2>/dev/null
  running_pid=""
}

# The first Wine program of a session sometimes ends before its window appears while the session
# comes up: such a start is tried again.
start_bar() {
  park_pointer
  cp "$work/settings.ini" "$work/bar/pelmora.ini"
  start_program "$work/bar" pelmora.exe Pelmora || start_program "$work/bar" pelmora.exe Pelmora
}
start_minimal() {
  start_program "$work/minimal" bench_win_minimal_window.exe Minimal ||
    start_program "$work/minimal" bench_win_minimal_window.exe Minimal
}

window_size() { xwininfo -id "$1" 2>/dev/null | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h }'; }

# ---------------------------------------------------------------------------------------------
# Counters

# The Linux processes of this Wine prefix (the wineserver, explorer, services, the program...).
prefix_pids() {
  grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null | sed 's,^/proc/,,; s,/environ$,,'
}
wineserver_pid() {
  local p
  for p in $(prefix_pids); do
    case $(cat "/proc/$p/comm" 2>/dev/null) in wineserver*) echo "$p"; return ;; esac
  done
}

# cpu_ticks PID...: utime + stime of the processes, in clock ticks (threads that ended are in it).
cpu_ticks() {
  local p sum=0 t
  for p in "$@"; do
    t=$(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$p/stat" 2>/dev/null) && sum=$((sum + ${t:-0}))
  done
  echo "$sum"
}
# threads PID...: one line per thread, "<tid> <run time ns> <voluntary> <involuntary>".
threads() {
  local p t
  for p in "$@"; do
    for t in /proc/"$p"/task/*; do
      [ -r "$t/schedstat" ] || continue
      awk -v tid="${t##*/}" 'FNR == 1 && FILENAME ~ /schedstat$/ { run = $1 }
        /^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 }
        END { print tid, run + 0, v + 0, n + 0 }' "$t/schedstat" "$t/status" 2>/dev/null
    done
  done
}
# thread_delta BEFORE AFTER: "<run ns> <voluntary> <involuntary>" gained between the two lists of
# `threads`: a thread born meanwhile counts whole; one that ended meanwhile is lost (the kernel
# keeps no per-process total of switches), which the thread count printed with the table shows.
thread_delta() {
  awk 'NR == FNR { r[$1] = $2; v[$1] = $3; n[$1] = $4; next }
       { R += $2 - r[$1]; V += $3 - v[$1]; N += $4 - n[$1] } END { print R + 0, V + 0, N + 0 }' "$1" "$2"
}

tick_ms=$((1000 / $(getconf CLK_TCK)))

# idle_window: reads the counters of the program (prog_pid), of the wineserver and of the prefix's
# other processes, sleeps the idle window, reads them again; prints
# "<cpu ms> <run ms> <switches> <voluntary> <involuntary> <server cpu ms> <server switches>
#  <others' switches> <threads at start-end>".
idle_window() {
  local server others c0 c1 s0 s1 n0 n1 prog server_d others_d
  server=$(wineserver_pid)
  others=$(prefix_pids | grep -vxF -e "$prog_pid" -e "${server:-none}" | tr '\n' ' ')
  threads "$prog_pid" > "$work/t_prog0"; threads $server > "$work/t_server0"; threads $others > "$work/t_others0"
  c0=$(cpu_ticks "$prog_pid") s0=$(cpu_ticks $server)
  n0=$(wc -l < "$work/t_prog0")
  sleep "$idle_s"
  threads "$prog_pid" > "$work/t_prog1"; threads $server > "$work/t_server1"; threads $others > "$work/t_others1"
  c1=$(cpu_ticks "$prog_pid") s1=$(cpu_ticks $server)
  n1=$(wc -l < "$work/t_prog1")
  prog=$(thread_delta "$work/t_prog0" "$work/t_prog1")
  server_d=$(thread_delta "$work/t_server0" "$work/t_server1")
  others_d=$(thread_delta "$work/t_others0" "$work/t_others1")
  set -- $prog $server_d $others_d
  awk -v cpu=$(((c1 - c0) * tick_ms)) -v run="$1" -v vol="$2" -v inv="$3" -v scpu=$(((s1 - s0) * tick_ms)) \
      -v ssw=$(($5 + $6)) -v osw=$(($8 + $9)) -v th="$n0-$n1" 'BEGIN {
    printf "%d %.2f %d %d %d %d %d %d %s\n", cpu, run / 1e6, vol + inv, vol, inv, scpu, ssw, osw, th }'
}

# ---------------------------------------------------------------------------------------------
# Statistics

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# "median (min-max)" of the numbers given, one a line, printed with FORMAT (default %g).
summary() {
  sort -g | awk -v f="${1:-%g}" '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    if (NR == 1 || v[1] == v[NR]) printf f "\n", m; else printf f " (" f "-" f ")\n", m, v[1], v[NR] }'
}
# column N of the idle rows in FILE, as a summary
idle_column() { awk -v n="$2" '{ print $n }' "$1" | summary; }

echo "Window benchmark under $(wine --version 2>/dev/null), display $DISPLAY, $entries entries"
echo "Idle windows of ${idle_s} s, $rounds of each program alternately; $expansions expansions per tool."

# Warm-up: the Wine session comes up, the bar writes its sound files.
start_minimal || exit 1
stop_program bench_win_minimal_window.exe
start_bar || exit 1
sleep 1
stop_program pelmora.exe

# ---------------------------------------------------------------------------------------------
# 1. Idle

: > "$work/idle_min" ; : > "$work/idle_bar"
tile=""
for ((r = 1; r <= rounds; r++)); do
  park_pointer
  start_minimal || exit 1
  sleep "$settle_s"
  idle_window >> "$work/idle_min"
  stop_program bench_win_minimal_window.exe

  start_bar || exit 1
  sleep "$settle_s"
  size=$(window_size "$prog_wid")
  [ -z "$tile" ] && tile=$size
  [ "$size" = "$tile" ] || echo "round $r: the bar is $size, not the collapsed tile $tile" >&2
  idle_window >> "$work/idle_bar"
  stop_program pelmora.exe
done

# ---------------------------------------------------------------------------------------------
# 2. Expand latency, and the bar's idle cost after it has expanded and collapsed again

# probe_run WID ACTION...: "<first change us> <first size> <last change us> <last size> <events>"
probe_run() { "$probe" "$1" 3000 "${@:2}"; }

start_bar || exit 1
sleep "$settle_s"
bar_wid=$prog_wid
tile=$(window_size "$bar_wid")
# Button 1's visible icon: the middle of button 1 where it lies inside the tile's client area, as
# the bar's toolbar reports it (the tests' barprobe_prog), else the middle of the tile's lower part.
target_x="" target_y=""
barprobe=$win/fixtures/barprobe_prog.exe
if [ -f "$barprobe" ]; then
  read -r target_x target_y < <(wine "$barprobe" Pelmora 2>/dev/null | tr -d '\r' | awk '
    $1 == "client" { cl = $2; ct = $3; cr = $4; cb = $5 }
    $1 == "button" && $2 == 1 { l = $3; t = $4; r = $5; b = $6 }
    END { if (r > l) { if (l < cl) l = cl; if (t < ct) t = ct; if (r > cr) r = cr; if (b > cb) b = cb
                       printf "%d %d\n", (l + r) / 2, (t + b) / 2 } }')
fi
if [ -z "$target_x" ]; then
  read -r target_x target_y < <(xwininfo -id "$bar_wid" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { printf "%d %d\n", x + w / 2, y + h * 0.62 }')
fi

landing=0
# land TOOL: the pointer onto button 1, timed; each landing point lies a few pixels from the last
# (`landing` counts them: call `next_landing` first, in this shell, not in the land's subshell).
next_landing() { landing=$((landing + 1)); }
land_x() { echo $((target_x + (landing % 5 - 2) * 2)); }
land_y() { echo $((target_y + (landing % 3 - 1) * 2)); }
land() {
  local x y
  x=$(land_x) y=$(land_y)
  case $1 in
    xdotool) probe_run "$bar_wid" exec xdotool mousemove "$x" "$y" ;;
    warp) probe_run "$bar_wid" warp "$x" "$y" ;;
  esac
}
# leave: the pointer back to the far corner; prints the time until the bar collapsed.
leave() {
  local out
  out=$(probe_run "$bar_wid" warp "$far_x" "$far_y")
  set -- ${out:--1 - -1 - 0}
  if [ "$4" = "$tile" ] && [ "$1" -ge 0 ]; then
    echo "$1"
  else
    sleep 0.5
    [ "$(window_size "$bar_wid")" = "$tile" ] || echo "the bar did not collapse ($out)" >&2
  fi
}

# The first expansion loads the sound library for the cue: timed, but on its own.
next_landing
first_us=-1 grid=""
read -r first_us grid _ < <(land warp)
first_us=${first_us:--1}
leave > /dev/null
sleep 0.5
if [ "$first_us" -lt 0 ] || [ "$grid" = "$tile" ]; then
  echo "the bar did not expand (tile $tile, pointer at $target_x,$target_y)" >&2
  exit 1
fi
grid_w=${grid%x*} grid_h=${grid#*x}

: > "$work/lat_bar_xdotool" ; : > "$work/lat_bar_warp" ; : > "$work/collapse"
bad=0
for ((i = 1; i <= expansions; i++)); do
  for tool in xdotool warp; do
    next_landing
    us=-1 size=""
    read -r us size _ < <(land "$tool")
    us=${us:--1}
    if [ "$us" -lt 0 ] || [ "$size" != "$grid" ]; then
      echo "expansion $i ($tool): first size change $size after $us us, not to the grid $grid" >&2
      bad=$((bad + 1))
    else
      echo "$us" >> "$work/lat_bar_$tool"
    fi
    sleep 0.3
    leave >> "$work/collapse"
    sleep 0.4
  done
done

# The bar expanded and collapsed again: idle once more.
park_pointer
sleep "$settle_s"
idle_window > "$work/idle_bar_after"
# Controls, the bar expanded and Timer1 polling: first with the pointer beside the grid, inside the
# zone that keeps the bar open but over no window of Wine's, so that only Timer1 runs; then with
# the pointer resting on button 1, where the toolbar's tip and its pointer tracking poll as well.
next_landing
land warp > /dev/null
read -r grid_x grid_y < <(xwininfo -id "$bar_wid" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }')
xdotool mousemove "$((grid_x + grid_w + 8))" "$((grid_y + grid_h / 2))"
sleep "$settle_s"
[ "$(window_size "$bar_wid")" = "$grid" ] || echo "control: the bar is not expanded beside the pointer" >&2
idle_window > "$work/idle_bar_timer1"
next_landing
xdotool mousemove "$(land_x)" "$(land_y)"
sleep "$settle_s"
[ "$(window_size "$bar_wid")" = "$grid" ] || echo "control: the bar is not expanded under the pointer" >&2
idle_window > "$work/idle_bar_on_button"
stop_program pelmora.exe

# The yardstick: the minimal program's X window resized to the grid's size and back.
park_pointer
start_minimal || exit 1
sleep "$settle_s"
min_wid=$prog_wid
min_size=$(window_size "$min_wid")
: > "$work/lat_min_xdotool" ; : > "$work/lat_min_resize"
for ((i = 1; i <= expansions; i++)); do
  for tool in xdotool resize; do
    us=-1 size=""
    if [ "$tool" = xdotool ]; then
      read -r us size _ < <(probe_run "$min_wid" exec xdotool windowsize "$min_wid" "$grid_w" "$grid_h")
    else
      read -r us size _ < <(probe_run "$min_wid" resize "$grid_w" "$grid_h")
    fi
    us=${us:--1}
    if [ "$us" -lt 0 ]; then
      echo "resize $i ($tool): no change of size" >&2
      bad=$((bad + 1))
    else
      echo "$us" >> "$work/lat_min_$tool"
    fi
    sleep 0.3
    probe_run "$min_wid" resize "${min_size%x*}" "${min_size#*x}" > /dev/null
    sleep 0.4
  done
done
stop_program bench_win_minimal_window.exe

# ---------------------------------------------------------------------------------------------
# Report

echo
echo "Idle for ${idle_s} s: median (min-max) of $rounds windows with the pointer far away; the last three rows one window each."
echo "CPU = utime+stime (${tick_ms} ms ticks); run = schedstat run time; switches = context switches, voluntary +"
echo "involuntary, summed over the threads (the split beside); server = the prefix's wineserver; others = the"
echo "prefix's other processes (explorer, services...)."
printf '  %-46s %7s %12s %10s %13s %14s %16s %10s\n' "" "CPU ms" "run ms" "switches" "(vol/invol)" "server CPU ms" "server switches" "others"
idle_row() {
  local label=$1 file=$2 split
  split="$(awk '{ print $4 }' "$file" | median)/$(awk '{ print $5 }' "$file" | median)"
  printf '  %-46s %7s %12s %10s %13s %14s %16s %10s\n' "$label" "$(idle_column "$file" 1)" "$(idle_column "$file" 2)" \
    "$(idle_column "$file" 3)" "($split)" "$(idle_column "$file" 6)" "$(idle_column "$file" 7)" "$(idle_column "$file" 8)"
}
idle_row "minimal window" "$work/idle_min"
idle_row "pelmora.exe collapsed ($tile)" "$work/idle_bar"
idle_row "pelmora.exe collapsed after $((2 * expansions + 1)) expansions" "$work/idle_bar_after"
idle_row "control: expanded, pointer beside it (Timer1)" "$work/idle_bar_timer1"
idle_row "control: expanded, pointer on button 1" "$work/idle_bar_on_button"
echo "  threads at the window's start-end: minimal $(awk '{ print $9 }' "$work/idle_min" | sort -u | tr '\n' ' ')pelmora.exe $(awk '{ print $9 }' "$work"/idle_bar* | sort -u | tr '\n' ' ')"
echo "  (Timer1: $((idle_s * 1000 / 300)) ticks in a window; the wineserver wakes about 62 times a second on its own)"
m_wu=$(awk '{ print $3 }' "$work/idle_min" | median)
b_wu=$(awk '{ print $3 }' "$work/idle_bar" "$work/idle_bar_after" | sort -g | tail -n 1)
m_run=$(awk '{ print $2 }' "$work/idle_min" | median)
b_run=$(awk '{ print $2 }' "$work/idle_bar" | median)
awk -v b="$b_wu" -v m="$m_wu" 'BEGIN { printf "  switches of the collapsed bar beyond the minimal program'"'"'s (its most in any window against the median): %d (target: none) %s\n", b - m, (b <= m ? "met" : "NOT MET") }'
awk -v b="$b_run" -v m="$m_run" 'BEGIN { printf "  run time of the collapsed bar against the minimal program'"'"'s: %.2f ms against %.2f ms (target: within 1 ms) %s\n", b, m, (b - m <= 1 ? "met" : "NOT MET") }'

echo
echo "Expand latency: from the pointer's move (or the resize request) to the X window's new size,"
echo "milliseconds, median (min-max) of $expansions; tile $tile at $target_x,$target_y, grid $grid."
lat() { awk '{ print $1 / 1000 }' "$1" | summary %.1f; }
lat_median() { awk '{ printf "%.3f\n", $1 / 1000 }' "$1" | median; }
printf '  %-58s %s\n' "pelmora.exe expands, xdotool mousemove" "$(lat "$work/lat_bar_xdotool")"
printf '  %-58s %s\n' "minimal window resized, xdotool windowsize" "$(lat "$work/lat_min_xdotool")"
printf '  %-58s %s\n' "pelmora.exe expands, XWarpPointer in the probe" "$(lat "$work/lat_bar_warp")"
printf '  %-58s %s\n' "minimal window resized, XResizeWindow in the probe" "$(lat "$work/lat_min_resize")"
printf '  %-58s %.1f\n' "first expansion of the run (loads the sound library)" "$(awk -v u="$first_us" 'BEGIN { print u / 1000 }')"
printf '  %-58s %s\n' "pelmora.exe collapses after the pointer left (next tick)" "$(lat "$work/collapse")"
for tool in xdotool warp; do
  other=$([ "$tool" = xdotool ] && echo xdotool || echo resize)
  awk -v b="$(lat_median "$work/lat_bar_$tool")" -v m="$(lat_median "$work/lat_min_$other")" -v t="$tool" 'BEGIN {
    printf "  %s: the bar %.1f ms against the X round trip %.1f ms, %.1f ms more (target: under 50 ms more) %s\n",
           (t == "warp" ? "in the probe" : "xdotool"), b, m, b - m, (b - m < 50 ? "met" : "NOT MET") }'
done
[ "$bad" -eq 0 ] || echo "  $bad measurements failed (see above) and are left out"
