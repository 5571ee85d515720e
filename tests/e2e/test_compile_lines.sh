#!/usr/bin/env bash
# F5 selects the reported line of the script, counted in the script's own lines however they wrap
# in the window: a first line that wraps several times and the log "13:Syntax error" after ten
# include lines select the script's third line exactly; broken_door.bas in the demo workspace
# gets its reported line selected. Read through AT-SPI, as a screen reader would.

# The accessibility bus needs a session bus of its own.
if [ -z "${VELK_E2E_SESSION_BUS:-}" ]; then
  export VELK_E2E_SESSION_BUS=1
  exec dbus-run-session -- bash "$0" "$@"
fi
source "$E2E_DIR/lib.sh"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# Debian's python3, which has pyatspi, whatever python3 comes first on PATH.
ATSPI="/usr/bin/python3 $E2E_DIR/atspi_read.py"
$ATSPI bus

# wait_box_text: waits for a message box and prints its text.
wait_box_text() {
  wait_until 20 bash -c "[ -n \"\$($ATSPI boxes 2>/dev/null)\" ]" || fail "no message box appeared"
  $ATSPI boxes
}

# expect_box_and_selection <message> <selected text>
expect_box_and_selection() {
  local text selected
  text=$(wait_box_text)
  [ "$text" = "$1" ] || fail "the box says '$text', not '$1'"
  selected=$($ATSPI selection)
  [ "$selected" = "$2" ] || fail "'$selected' is selected, not '$2'"
  keys Return
  wait_until 10 bash -c "[ -z \"\$($ATSPI boxes 2>/dev/null)\" ]" || fail "the box did not close"
}

# --- a first line that wraps several times in the window of the designed size
ws="$WORK/wrapping"
mkdir -p "$ws"
printf '#!/bin/sh\nprintf '"'"'13:Syntax error\\r\\n'"'"' > "$4"\n' >"$ws/VELK.EXE"
chmod +x "$ws/VELK.EXE"
for i in $(seq 1 10); do printf 'Const C%d = %d\r\n' "$i" "$i"; done >"$ws/VELK.INC"
start_editor "$ws"
keys alt+f n
sleep 0.5
type_text "' This first line is long enough to wrap several times in the window of the designed size."
keys Return
type_text "second line"
keys Return
type_text "third line"
keys Return
type_text "fourth line"
keys F5
expect_box_and_selection "Syntax error" "third line"
exit_editor

# --- the demo workspace as a new user meets it
ws="$WORK/demo"
mkdir -p "$ws"
cp "$E2E_DIR/../../demo/"* "$ws/"
cp "$VELK_COMPILER" "$ws/VELK.EXE"
start_editor "$ws"
keys alt+f o
dialog=$(wait_window "Open")
focus "$dialog"
keys ctrl+a
type_text "broken_door.bas"
keys Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Open\$' >/dev/null 2>&1" || fail "the Open dialog did not close"
sleep 0.5
focus "$MAIN_WIN"
keys F5
reported=$(sed -n 11p "$ws/broken_door.bas" | tr -d '\r')
expect_box_and_selection "Next expected" "$reported"
exit_editor
echo "reported lines: ok"
