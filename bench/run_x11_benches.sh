#!/usr/bin/env bash
# Runs the X11 benchmarks on a private Xvfb display: once as a plain session, once with the
# accessibility bus running as it does for a screen reader. Inputs are generated under the
# given folder (default: /tmp), never in the source tree.
# Usage: run_x11_benches.sh <bench_x11_large_scripts binary> [data folder] [wide]
# With "wide", only the lines of each kind at the longest a line may be, and Paste.
set -euo pipefail

bench=$(readlink -f "$1")
data=${2:-/tmp}/velk-bench-data
mkdir -p "$data"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8
# Hostile files that the program once needed minutes for are cut off here.
limit=${VELK_BENCH_LIMIT:-180}

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

[ -s "$data/script_2mb.bas" ] || "$bench" make-script "$data/script_2mb.bas" 2000000
[ -s "$data/script_20mb.bas" ] || "$bench" make-script "$data/script_20mb.bas" 20000000
[ -s "$data/one_line_50mb.bas" ] || "$bench" make-line "$data/one_line_50mb.bas" 50000000
# Sparse: a GiB of NUL bytes without a GiB on disk.
[ -f "$data/nul_1gib.bas" ] || truncate -s 1G "$data/nul_1gib.bas"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$work/display")"

run_all() {
  "$bench" keys "$data/script_2mb.bas"
  "$bench" keys "$data/script_20mb.bas"
  "$bench" open "$data/script_20mb.bas"
  for file in one_line_50mb.bas nul_1gib.bas; do
    echo "$file"
    for who in hostile hostile-bare; do
      # The memory of a run is capped, so that a file that once took gigabytes cannot take the
      # machine with it.
      (ulimit -v $((8 * 1024 * 1024)); timeout "$limit" "$bench" "$who" "$data/$file") 2>/dev/null ||
        echo "  ${who#hostile-}: not answered within ${limit} s or beyond 8 GiB of memory"
    done
  done
}

# A line of each kind as long as a line may be (made afresh: the limit follows the weights), then
# the files and the Paste that once kept the window from answering for seconds or minutes.
run_wide() {
  for kind in ascii nul control e4 euro; do
    "$bench" make-wide "$data/wide_$kind.bas" "$kind" 1
    "$bench" wide "$data/wide_$kind.bas"
  done
  [ -s "$data/nul_60_lines.bas" ] || "$bench" make-wide "$data/nul_60_lines.bas" nul 60 1040000
  [ -s "$data/e4_30_lines.bas" ] || "$bench" make-wide "$data/e4_30_lines.bas" e4 30 1040000
  "$bench" wide "$data/nul_60_lines.bas"
  "$bench" wide "$data/e4_30_lines.bas"
  "$bench" paste ascii 50000000
}

if [ "${3:-}" = wide ]; then
  run_wide
  exit 0
fi

echo "== plain session"
run_all
run_wide
echo "== with the accessibility bus running (as for a screen reader)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately & launcher=$!
  for _ in $(seq 50); do
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  "$0" keys "$1/script_2mb.bas"; "$0" keys "$1/script_20mb.bas"
  kill $launcher' "$bench" "$data"
