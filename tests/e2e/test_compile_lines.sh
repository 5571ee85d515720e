#!/usr/bin/env bash
# F5 selects the reported line of the script, counted in the script's own lines however they wrap
# in the window: a first line that wraps several times and the log "13:Syntax error" after ten
# include lines select the script's third line exactly; broken_door.bas in the demo workspace
# gets its reported line selected. Read through AT-SPI, as a screen reader would.

source "$E2E_DIR/lib.sh"
use_accessibility

# expect_box_and_selection <message> <document window caption> <selected text>
expect_box_and_selection() {
  local text selected
  text=$(wait_box_text 20)
  [ "$text" = "$1" ] || fail "the box says '$text', not '$1'"
  selected=$(selected_text "$2")
  [ "$selected" = "$3" ] || fail "'$selected' is selected, not '$3'"
  focus_box
  keys Return
  wait_box_closed
}

# --- a first line that wraps several times in the window of the designed size
ws="$WORK/wrapping"
mkdir -p "$ws"
printf '#!/bin/sh\nprintf '"'"'13:Syntax error\\r\\n'"'"' > "$4"\n' >"$ws/VELK.EXE"
chmod +x "$ws/VELK.EXE"
for i in $(seq 1 10); do printf 'Const C%d = %d\r\n' "$i" "$i"; done >"$ws/VELK.INC"
start_editor "$ws"
keys alt+f n
type_text "' This first line is long enough to wrap several times in the window of the designed size."
keys Return
type_text "second line"
keys Return
type_text "third line"
keys Return
type_text "fourth line"
keys F5
expect_box_and_selection "Syntax error" "Script 1" "third line"
exit_editor

# --- the demo workspace as a new user meets it
ws="$WORK/demo"
mkdir -p "$ws"
cp "$E2E_DIR/../../demo/"* "$ws/"
cp "$VELK_COMPILER" "$ws/VELK.EXE"
start_editor "$ws"
open_file "broken_door.bas"
focus "$MAIN_WIN"
keys F5
reported=$(sed -n 11p "$ws/broken_door.bas" | tr -d '\r')
expect_box_and_selection "Next expected" "$ws/broken_door.bas" "$reported"
exit_editor
echo "reported lines: ok"
