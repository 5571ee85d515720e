#!/usr/bin/env bash
# The start-up question names what it would open again: a new script as "Script 1" and an opened
# one by its caption, each with the local time it last changed, read as a screen reader reads the
# box; and keeps its sentence and its Yes and No.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/recovery_lib.sh"

printf 'Sub Joingame\r\nEnd Sub\r\n' >"$WORK/join.bas"
start_editor "$WORK"
keys alt+f n
wait_until 10 document_open "Script 1" || fail "New gave no Script 1"
type_text "Sub Typed"
open_file join.bas
wait_until 10 document_open "$WORK/join.bas" || fail "join.bas did not open"
type_text "' typed "
wait_until 10 editor_text_starts_with "$WORK/join.bas" "' typed " || fail "the typing did not reach join.bas"
kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null || true

# names <line>: the question, read out, holds a line that begins so and says when in local time.
# Read until it does: the accessibility bus may hand over the box before all of its parts.
names() {
  a11y texts "VELKIDE" | grep -qE "^(label: )?$(printf '%s' "$1" | sed 's/[][\\.*^$?+(){}|/]/\\&/g') \(last changed [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}\)$"
}

start_editor "$WORK"
wait_until 20 asked || fail "the start did not ask about the unsaved scripts: $(a11y boxes 2>&1)"
wait_until 10 names "Script 1" || fail "the question does not name Script 1: $(a11y texts VELKIDE)"
wait_until 10 names "$WORK/join.bas" || fail "the question does not name join.bas by its caption: $(a11y texts VELKIDE)"
read_out=$(a11y texts "VELKIDE")
for part in "label: $QUESTION" "push button: Yes" "push button: No"; do
  grep -qxF "$part" <<<"$read_out" || fail "the question has no '$part': $read_out"
done
a11y press "VELKIDE" No || fail "no button No in the question"
wait_box_closed
# As after every answer without a window manager: the focus moves away and back, so that the
# main window is told it has it.
xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/{print $4}')"
focus "$MAIN_WIN"
wait_until 10 store_empty || fail "No left $(ls -A "$store")"
exit_editor
echo "recovery question: ok"
