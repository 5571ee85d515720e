#!/usr/bin/env bash
# Runs one end-to-end test script against the real program on a private Xvfb display.
# Usage: run_under_xvfb.sh <test script> <velk_ide binary> <stand-in compiler binary>
# The script sees DISPLAY, VELK_IDE, VELK_COMPILER, WORK (a scratch folder that is removed
# afterwards) and E2E_DIR (the folder of lib.sh).
set -euo pipefail

test_script=$(readlink -f "$1")
export VELK_IDE=$(readlink -f "$2")
export VELK_COMPILER=$(readlink -f "$3")
export E2E_DIR=$(dirname "$(readlink -f "$0")")
export WORK=$(mktemp -d)
mkdir -p "$WORK/home" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/home/.config"
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8

# Xvfb picks a free display itself and tells us its number. Without -noreset it starts itself
# afresh each time its last client leaves (an xdotool or xprop call before the editor has
# connected, or between two starts of the editor), and hangs up on a client that connects
# meanwhile: on a busy machine the editor then ends at once, unable to open the display.
# Without -r the server repeats a key that xdotool presses and, descheduled on a busy machine,
# releases more than 660 ms later: one F5 then compiles twice and one letter is typed twice. The
# tests tap keys; none holds one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -r 3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb_pid=$!
cleanup() {
  pkill -P $$ -f "$VELK_IDE" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  if [ "${KEEP_WORK:-0}" = 1 ]; then echo "scratch kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.05
done
[ -s "$WORK/display" ] || { echo "Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n 1 "$WORK/display")"

# A private session bus, so that a test can read the program through the accessibility bus.
dbus-run-session -- bash "$test_script"
