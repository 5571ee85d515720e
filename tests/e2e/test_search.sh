#!/usr/bin/env bash
# The search dialog as a user and a screen reader meet it: Edit, Search opens one dialog with
# its controls; typed text and presses of Search step through the matches of the document, the
# button's caption telling match or miss; the dialog stays above the main window when that is
# clicked; a match far into a long script is selected with no error box; a match under the
# dialog is scrolled out from under it.
# Runs under a window manager (for stacking).
source "$E2E_DIR/lib.sh"

start_openbox

# search_caption: the caption of the Search button, the first push button of the dialog.
search_caption() {
  a11y texts Search | grep '^push button: ' | head -n 1 | sed 's/^push button: //'
}

# selection <document window caption>: "start end" of the selection in that document's editor
# (start = end: the caret, nothing selected).
selection() {
  local start length
  read -r _ start length < <(a11y caret "$1") || return 1
  echo "$start $((start + length))"
}

# press_search: clicks the dialog's Search button with the mouse.
press_search() {
  local x y width height
  read -r x y width height < <(a11y extents-in Search "push button" 0) || fail "no Search button to press"
  xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
}

# step_reads <caption|start end>: the button and the editor of the document $DOC read so.
step_reads() {
  [ "$(search_caption)|$(selection "$DOC")" = "$1" ]
}

# expect_step <caption> <selection start> <selection end>: waits until the button and the
# editor of the document $DOC show the outcome of a press.
expect_step() {
  local want="$1|$2 $3"
  wait_until 10 step_reads "$want" || fail "after a press: '$(search_caption)|$(selection "$DOC")', expected '$want'"
}

# Stacking order of the managed windows, bottom to top, as the window manager keeps it.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | grep -oE '0x[0-9a-f]+' | while read -r id; do printf '%d\n' "$id"; done
}

open_search_dialog() {
  focus "$MAIN_WIN"
  keys alt+e s
  SEARCH_WIN=$(wait_window "Search")
  wait_until 10 a11y texts Search || fail "the dialog cannot be read through the accessibility bus"
}

type_search_text() {
  focus "$SEARCH_WIN"
  type_text "$1"
}

use_accessibility
start_editor "$WORK"
keys alt+f n
type_text "one two one"

DOC="Script 1"
open_search_dialog
controls=$(a11y texts Search)
for expected in "push button: Search" "push button: Cancel" "panel: Search" "label: Search For:" "text: Search For:" \
  "check box: Match Whole Word" "check box: Case Sensitive"; do
  grep -qxF "$expected" <<<"$controls" || fail "the dialog has no '$expected': $controls"
done
read -r _ _ width height < <(window_geometry "$SEARCH_WIN")
[ "$width" = 617 ] && [ "$height" = 151 ] || fail "the dialog is ${width}x${height}, expected 617x151"
xprop -id "$SEARCH_WIN" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY || fail "the dialog is not a tool window"
# A second Search command shows the same dialog, not another one.
focus "$MAIN_WIN"
keys alt+e s
round_trip
[ "$(xdotool search --onlyvisible --name '^Search$' | wc -l)" = 1 ] || fail "a second dialog opened"

type_search_text "one"
press_search
expect_step Weitersuchen 0 3
press_search
expect_step Weitersuchen 8 11
press_search
expect_step Suchen 0 0
press_search
expect_step Weitersuchen 0 3

# Clicking the main window activates it, and the dialog stays above it.
read -r mx my mw mh < <(window_geometry "$MAIN_WIN")
xdotool mousemove $((mx + mw / 2)) $((my + mh - 60)) click 1
main_active() {
  [ "$(xprop -root _NET_ACTIVE_WINDOW | grep -oE '0x[0-9a-f]+' | head -n 1 | xargs printf '%d')" = "$MAIN_WIN" ]
}
wait_until 10 main_active || fail "a click on the main window did not activate it"
order=$(stacking)
main_place=$(grep -nx "$MAIN_WIN" <<<"$order" | cut -d: -f1)
search_place=$(grep -nx "$SEARCH_WIN" <<<"$order" | cut -d: -f1)
[ -n "$main_place" ] && [ -n "$search_place" ] && [ "$search_place" -gt "$main_place" ] \
  || fail "the dialog is not above the main window after a click on it (stacking: $order)"
xprop -id "$SEARCH_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the dialog is not kept above"

# Cancel closes it; opened again it is fresh.
read -r x y width height < <(a11y extents-in Search "push button" 1)
xdotool mousemove $((x + width / 2)) $((y + height / 2)) click 1
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Search\$' >/dev/null 2>&1" || fail "Cancel did not close the dialog"

# A long script: the match at offset 40000 is selected with no error box.
/usr/bin/python3 - "$WORK/long.bas" <<'PY'
import sys
line = b"Call SendMessage(Player, 1)\r\n"
text = line * (40000 // len(line))
text += b"x" * (40000 - len(text)) + b"needle\r\n"
open(sys.argv[1], "wb").write(text)
PY
open_file "long.bas"
DOC="$WORK/long.bas"
open_search_dialog
[ "$(search_caption)" = Search ] || fail "the reopened dialog's button reads '$(search_caption)'"
type_search_text "NEEDLE"
press_search
expect_step Weitersuchen 40000 40006
# Read the whole list first: grep -q leaving early would break the reader's pipe and, under
# pipefail, hide the very box looked for.
top_levels=$(a11y top-levels) || fail "the program's windows cannot be read through the accessibility bus"
grep -qx VELKIDE <<<"$top_levels" && fail "an error box showed for a match past offset 32767"

# A match under the dialog: the dialog stays where the user moved it, the text scrolls the match
# out from under it.
dialog_place() {
  window_geometry "$(outer_window "$SEARCH_WIN")"
}
dialog_at() {
  [ "$(dialog_place | cut -d' ' -f1,2)" = "$1 $2" ]
}
for i in $(seq 0 59); do printf 'line %02d\r\n' "$i"; done >"$WORK/lines.bas"
open_file "lines.bas"
DOC="$WORK/lines.bas"
match=$((5 * 9))
read -r cx cy _ ch < <(a11y char-extents "$DOC" "$match") || fail "the editor of $DOC cannot be read"
open_search_dialog
xdotool windowmove "$(outer_window "$SEARCH_WIN")" $((cx - 20)) $((cy - ch))
wait_until 10 dialog_at $((cx - 20)) $((cy - ch)) || fail "the dialog could not be moved over the match"
read -r dx dy dw dh < <(dialog_place)
[ "$cy" -lt $((dy + dh)) ] || fail "the match at y $cy is not under the dialog at y $dy"
read -r tx ty tw th < <(a11y extents-in Search text 0) || fail "no search text box"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 1
keys ctrl+a
type_text "line 05"
press_search
expect_step Weitersuchen "$match" $((match + 7))
[ "$(dialog_place)" = "$dx $dy $dw $dh" ] || fail "the dialog moved: $(dialog_place), was $dx $dy $dw $dh"
read -r _ cy _ ch < <(a11y char-extents "$DOC" "$match")
[ $((cy + ch)) -le "$dy" ] || [ "$cy" -ge $((dy + dh)) ] \
  || fail "the match at y $cy (height $ch) is still under the dialog at y $dy (height $dh)"

exit_editor
echo "search: ok"
