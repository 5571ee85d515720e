#!/usr/bin/env bash
# Opening a script as a user does, beside SciTE and Geany: each program started on its own on a
# private Xvfb display (a home and state folder of its own, nothing else running), left to come to
# rest, then given the script through its own Open dialog (the path typed into it, then Enter);
# SciTE and Geany also started with the script on their command line, their cheapest way. Each
# dialog is also given a tiny script in a program of its own, in the same round: what the
# dialog itself costs from Enter on (GTK's chooser closing, saving its recent files), which the
# "net" figures take off the script's.
# From Enter (from the start for a program started with the script) until the process rests
# (five looks of 100 ms in a row in which it runs less than 10 ms): the first page (the frame
# from which the program's main window stays as it is, frames compared from outside through X
# DAMAGE), the time it came to rest, the processor time of all its threads, and its resident
# memory then (bench_x11_large_scripts enter-to-rest and peer-rest measure them). The time of
# rest is found to the 100 ms of a look: read small differences in it as none.
# Rounds are interleaved (every program once, then again), each figure is the median of the rounds
# with their range, and each ratio the median of the per-round ratios.
# Usage: run_open_through_dialogs.sh <velk_ide> <rounds> <script>...
# VELK_BENCH_BINARY: bench_x11_large_scripts (default: beside velk_ide's build, bench/);
# VELK_BENCH_RAW: a file the rounds' figures are added to, one a line, for run_large_script_table.sh.
# The caret's blinking is switched off in SciTE (caret.period=0) and Geany (GTK's
# gtk-cursor-blink, which it follows), as it rests in ours: a blinking caret is no change of page.
# Geany is left out when it is not installed (Debian package geany). It is given the script under
# a .txt name: with .bas it takes the script for FreeBASIC and parses its symbols, 30 times the
# processor time at 20 MB, which is no part of showing the text (as ours and SciTE do).
# The programs share a session bus of the run's own, as on a desktop, instead of each starting one
# that outlives it.
set -euo pipefail

velk_ide=$(readlink -f "$1")
rounds=$2
shift 2
here=$(dirname "$(readlink -f "$0")")
bench=$(readlink -f "${VELK_BENCH_BINARY:-$(dirname "$velk_ide")/../bench/bench_x11_large_scripts}")
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8
command -v scite >/dev/null || { echo "SciTE is not installed (Debian package scite)" >&2; exit 1; }
[ -x "$bench" ] || { echo "no $bench: build it (cmake --build build/release --target bench_x11_large_scripts)" >&2; exit 1; }
geany=
command -v geany >/dev/null && geany=yes

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
raw=${VELK_BENCH_RAW:-$work/raw}
# The rows of this run alone, for its own summary.
: >"$work/rows"

. "$here/../private_xvfb.sh"
start_private_desktop "$work"
ticks=$(getconf CLK_TCK)

# Processor time of a process so far, all its threads, in milliseconds.
cpu_ms() {
  awk -v t="$ticks" '{ sub(/.*\) /, ""); split($0, f, " "); print int((f[12] + f[13]) * 1000 / t) }' "/proc/$1/stat"
}

# Waits until the process rests: runs less than 10 ms in 100 ms.
until_rest() {
  local before after
  for _ in $(seq 3000); do
    before=$(cpu_ms "$1")
    sleep 0.1
    after=$(cpu_ms "$1")
    [ $((after - before)) -lt 10 ] && return 0
  done
}

# The first window of the process whose name matches.
window_of() {
  for _ in $(seq 600); do
    local id
    id=$(xdotool search --all --pid "$1" --onlyvisible --name "$2" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# A home of its own for each program started: its settings, state and GTK's (the caret's
# blinking off).
new_home() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -p "$home/state" "$home/config/gtk-3.0"
  printf '[Settings]\ngtk-cursor-blink=false\n' >"$home/config/gtk-3.0/settings.ini"
  echo "$home"
}

in_home() {
  local home=$1
  shift
  cd "$home" && HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" exec "$@"
}

finish() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

# Adds the figures that a bench_x11_large_scripts run printed (script, measure, value, floor) as
# rows: size label, round, who, measure, value.
add_rows() {
  awk -F '\t' -v size="$1" -v round="$2" -v who="$3" '{ printf "open\t%s\t%s\t%s\t%s\t%s\n", size, round, who, $2, $3 }' |
    tee -a "$raw" >>"$work/rows"
}

# through_dialog <who> <main window name> <dialog name> <open keys> <clear keys> <script>
# <command...>: the program started on its own, the dialog opened and the path typed in; then
# Enter and what follows it. The clear keys make the dialog's name field empty and ready for the
# path (Ctrl+L opens GTK's location field; there Ctrl+A would select its list of files instead).
through_dialog() {
  local who=$1 main=$2 dialog=$3 open_keys=$4 clear_keys=$5 script=$6
  shift 6
  local home
  home=$(new_home)
  (in_home "$home" "$@" >"$home/log" 2>&1) &
  program_pid=$!
  local window box
  window=$(window_of "$program_pid" "$main") || { echo "$who: no main window" >&2; finish; return 0; }
  until_rest "$program_pid"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  # shellcheck disable=SC2086
  xdotool key $open_keys
  box=$(window_of "$program_pid" "$dialog") || { echo "$who: no $dialog dialog" >&2; finish; return 0; }
  xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
  # shellcheck disable=SC2086
  [ -n "$clear_keys" ] && xdotool key $clear_keys
  xdotool type --delay 5 "$script"
  # GTK's chooser completes the typed path while it reads the folder, on a thread of its own.
  sleep 1
  until_rest "$program_pid"
  "$bench" enter-to-rest "$script" "$program_pid" "$window" >"$home/figures" 2>>"$home/log" || true
  # A round whose dialog did not open the script is left out (the peers name it in their title).
  if [[ $who == ours* ]] ||
    xdotool search --all --onlyvisible --pid "$program_pid" --name "$(basename "$script")" >/dev/null 2>&1; then
    add_rows "$size" "$round" "$who" <"$home/figures"
  else
    echo "$who: the dialog did not open $(basename "$script")" >&2
  fi
  finish
}

# with_file <who> <script> <command...>: the program started with the script, from its start.
with_file() {
  local who=$1 script=$2
  shift 2
  local home
  home=$(new_home)
  (in_home "$home" "$bench" peer-rest "$script" -- "$@" >"$home/figures" 2>"$home/log") || true
  add_rows "$size" "$round" "$who" <"$home/figures"
}

tiny="$work/tiny.bas"
ln -s "$tiny" "$work/tiny.txt"
for script in "$@"; do
  script=$(readlink -f "$script")
  size=$(basename "$script")
  as_text="$work/${size%.*}.txt"
  ln -sf "$script" "$as_text"
  head -n 20 "$script" >"$tiny"
  : >"$work/rows"
  load=$(cut -d ' ' -f 1 /proc/loadavg)
  for round in $(seq "$rounds"); do
    through_dialog ours "VELK IDE" "^Open$" "alt+f o" ctrl+a "$script" "$velk_ide"
    through_dialog ours-tiny "VELK IDE" "^Open$" "alt+f o" ctrl+a "$tiny" "$velk_ide"
    through_dialog scite-dialog "SciTE" "Open File" "ctrl+o" ctrl+l "$script" scite -caret.period=0
    through_dialog scite-tiny "SciTE" "Open File" "ctrl+o" ctrl+l "$tiny" scite -caret.period=0
    with_file scite-file "$script" scite -caret.period=0
    if [ -n "$geany" ]; then
      through_dialog geany-dialog "Geany" "Open File" "ctrl+o" ctrl+l "$as_text" geany -i
      through_dialog geany-tiny "Geany" "Open File" "ctrl+o" ctrl+l "$work/tiny.txt" geany -i
      with_file geany-file "$as_text" geany -i
    fi
  done
  echo "$size ($(stat -c %s "$script") bytes), load average at its start $load, at its end $(cut -d ' ' -f 1 /proc/loadavg)"
  python3 "$here/../large_script_table.py" open "$work/rows"
done
