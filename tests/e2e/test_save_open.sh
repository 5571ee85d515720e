#!/usr/bin/env bash
# Save As and Open through the real file dialog: a typed script lands on disk as its text plus
# CR LF; a name with a two-letter tail writes nothing; a file opened again shows its text (read
# back by saving it under a second name); every byte value survives Open and Save; a read-only
# file gives the save error and stays as it was.
source "$E2E_DIR/lib.sh"

# Two windows titled "Save As": the dialog and its question whether to replace a file.
replace_question_shown() {
  [ "$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null | wc -l)" -ge 2 ]
}

# save_as_replacing <name>: Save As onto an existing file, answering Yes to the replace question.
save_as_replacing() {
  focus "$MAIN_WIN"
  keys alt+f a a Return
  local dialog
  dialog=$(wait_window "Save As")
  focus "$dialog"
  keys ctrl+a
  type_text "$1"
  keys Return
  wait_until 10 replace_question_shown || fail "saving onto the existing $1 asked nothing"
  wait_focus "$(other_window "Save As" "$dialog")"
  keys alt+y
  wait_until 10 dialog_closed "Save As" || fail "the 'Save As' dialog did not close for '$1'"
}

# same_bytes <file> <printf format>: the file holds exactly those bytes.
same_bytes() {
  cmp -s "$1" <(printf "$2")
}

# The settings store holds no directory, so the dialogs start in the working directory.
start_editor "$WORK"

keys alt+f n
type_text "Sub OnJoin(Player)"
keys Return
type_text "End Sub"
save_as "x.bas"
wait_until 5 test -f "$WORK/x.bas" || fail "Save As wrote no x.bas"
same_bytes "$WORK/x.bas" 'Sub OnJoin(Player)\r\nEnd Sub\r\n' \
  || fail "x.bas holds $(od -c "$WORK/x.bas" | head -n 5)"

save_as "y.bs"

open_file "x.bas"
save_as "copy.bas"
wait_until 5 test -f "$WORK/copy.bas" || fail "the opened file could not be saved under a second name"
# Written after the refused name's turn: had that written or shown anything, it would be there.
[ ! -e "$WORK/y.bs" ] || fail "a name with a two-letter tail was written"
[ -z "$(other_windows)" ] || fail "a refused name showed a window"
same_bytes "$WORK/copy.bas" 'Sub OnJoin(Player)\r\nEnd Sub\r\n\r\n' \
  || fail "x.bas opened again shows $(od -c "$WORK/copy.bas" | head -n 5)"

python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)))' >"$WORK/bytes.bas"
cp "$WORK/bytes.bas" "$WORK/bytes.orig"
open_file "bytes.bas"
save_as_replacing "bytes.bas"
bytes_saved() {
  cmp -s "$WORK/bytes.bas" <(cat "$WORK/bytes.orig"; printf '\r\n')
}
wait_until 10 bytes_saved \
  || fail "the 256 byte values came back as $(od -An -tx1 "$WORK/bytes.bas" | head -n 20)"

printf 'old\r\n' >"$WORK/ro.bas"
chmod 444 "$WORK/ro.bas"
save_as_replacing "ro.bas"
box=$(wait_window "File Save Error" 10)
same_bytes "$WORK/ro.bas" 'old\r\n' || fail "the read-only file was changed"
focus "$box"
keys Return
wait_until 10 window_gone "File Save Error" || fail "the save error did not close"

exit_editor
echo "save and open: ok"
