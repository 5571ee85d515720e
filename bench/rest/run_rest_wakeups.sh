#!/usr/bin/env bash
# How often the editor wakes up while nothing happens, beside a bare Qt window of the same widgets.
# Each program runs on a private Xvfb display with the keyboard focus; the editor has one new, empty
# script open with its caret in the editor, as a user who stopped typing would leave it. The caret
# blinks for ten seconds after the last key and then rests; both stretches are measured. Wake-ups
# are the context switches of all the program's threads over the measured time (the kernel's
# counts in /proc), a few rounds each, given as the median and the range.
# Usage: run_rest_wakeups.sh <velk_ide> <bare_main_window> [seconds] [rounds]
set -euo pipefail

velk_ide=$(readlink -f "$1")
bare=$(readlink -f "$2")
seconds=${3:-10}
rounds=${4:-3}
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" HOME="$work/home"
mkdir -p "$work/home"

. "$(dirname "$(readlink -f "$0")")/../private_xvfb.sh"
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_private_xvfb "$work"

# The context switches, voluntary and not, of every thread of a process so far.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/_ctxt_switches:/{n += $2} END{print n}'
}

wait_for() {
  for _ in $(seq 200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "gave up waiting for: $*" >&2
  return 1
}

pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -n 1 | grep -oE '#[0-9A-F]{6}'
}

pixel_is_not() {
  [ "$(pixel "$1" "$2")" != "$3" ]
}

# start <program> <with a script>: starts the program, focuses its window, opens a new script in
# the editor when asked, and leaves it to settle.
start() {
  (cd "$work" && exec "$1" >"$work/program.log" 2>&1) &
  program_pid=$!
  wait_for xdotool search --onlyvisible --pid "$program_pid" --name "VELK IDE by Ulmoth"
  local window
  window=$(xdotool search --onlyvisible --pid "$program_pid" --name "VELK IDE by Ulmoth" | head -n 1)
  xdotool windowfocus --sync "$window"
  if [ "$2" = yes ]; then
    local x y
    read -r x y < <(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')
    local workspace
    workspace=$(pixel $((x + 300)) $((y + 250)))
    xdotool key alt+f n
    wait_for pixel_is_not $((x + 300)) $((y + 250)) "$workspace"
  fi
  # What start-up and the new window set going (first paints, the accessibility probe) is over
  # by then.
  sleep 1
}

stop() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# wake_ups <pid> <seconds>: the program's wake-ups per second over that time.
wake_ups() {
  local before after
  before=$(switches "$1")
  sleep "$2"
  after=$(switches "$1")
  awk -v n=$((after - before)) -v s="$2" 'BEGIN{printf "%.2f", n / s}'
}

summary() {
  printf '%s\n' "${@:3}" | sort -g | awk -v name="$1" -v s="$2" '
    {v[NR] = $1}
    END {
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "  %-48s %6.2f wake-ups/s  (range %.2f to %.2f, %d rounds of %d s)\n", name, m, v[1], v[NR], NR, s
    }'
}

# measure <name> <program> <with a script>: the first 8 s after the last key, while a caret
# blinks, and then, from 12 s on, the program at rest.
measure() {
  local blinking=() resting=()
  for _ in $(seq "$rounds"); do
    start "$2" "$3"
    blinking+=("$(wake_ups "$program_pid" 8)")
    sleep 3
    resting+=("$(wake_ups "$program_pid" "$seconds")")
    stop
  done
  summary "$1, first 8 s" 8 "${blinking[@]}"
  summary "$1, at rest" "$seconds" "${resting[@]}"
}

echo "wake-ups, context switches of all threads per second"
measure "bare Qt window of the same widgets" "$bare" no
measure "editor, one empty script, caret in it" "$velk_ide" yes
