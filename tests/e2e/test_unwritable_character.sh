#!/usr/bin/env bash
# A zero-width space pasted from a chat program into the second line of a script: the text keeps
# it; F5 refuses, writes no work file, names line 2 and then selects the character; Save As shows
# its save error box, then the character is selected and no file is written.
source "$E2E_DIR/lib.sh"
use_accessibility

zwsp=$'\xe2\x80\x8b'
ws="$WORK/chat"
mkdir -p "$ws"
printf '#!/bin/sh\nprintf '"'"'1:should not run\\r\\n'"'"' > "$4"\n' >"$ws/VELK.EXE"
chmod +x "$ws/VELK.EXE"
printf 'Const A = 1\r\n' >"$ws/VELK.INC"

# expect_box <text>: the box says exactly that; Return closes it.
expect_box() {
  local text
  text=$(wait_box_text 20)
  [ "$text" = "$1" ] || fail "the box says '$text', not '$1'"
  focus_box
  keys Return
  wait_box_closed
}

expect_selected_character() {
  local selected
  wait_until 10 bash -c '[ "$(/usr/bin/python3 "$0/a11y.py" selected "Script 1")" = "$1" ]' "$E2E_DIR" "$zwsp" \
    || { selected=$(a11y selected "Script 1" | od -c | head -n 2); fail "$1: not the zero-width space but '$selected' is selected"; }
}

start_editor "$ws"
keys alt+f n
type_text "Sub Joingame"
keys Return
line=$(printf '    Call SendToAll("Bye%s!")' "$zwsp")
printf '%s' "$line" | xclip -selection clipboard -i >/dev/null 2>&1
wait_until 5 bash -c '[ "$(xclip -selection clipboard -o)" = "$0" ]' "$line" || fail "xclip did not take the line"
keys ctrl+v
keys Return
type_text "End Sub"
expected=$(printf 'Sub Joingame\r\n    Call SendToAll("Bye%s!")\r\nEnd Sub' "$zwsp" | python3 -c 'import json, sys; print(json.dumps(sys.stdin.read()))')
wait_until 10 bash -c '[ "$(/usr/bin/python3 "$0/a11y.py" text "Script 1")" = "$1" ]' "$E2E_DIR" "$expected" \
  || fail "the pasted line was not kept as it came: $(a11y text "Script 1")"

focus "$MAIN_WIN"
keys F5
expect_box "The script holds a character that the Windows-1252 code page cannot hold (U+200B) in line 2"
expect_selected_character "after F5"
for file in script.bas SCRIPT.BAS COMPILE.BAT SCRIPT.LOG; do
  [ ! -e "$ws/$file" ] || fail "F5 wrote $file"
done

save_as "$ws/bye.bas"
expect_box "Unkown error while saving file $ws/bye.bas"
expect_selected_character "after Save As"
[ ! -e "$ws/bye.bas" ] || fail "Save As wrote bye.bas"

exit_editor
echo "unwritable character: ok"
