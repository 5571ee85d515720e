#!/usr/bin/env bash
# Resources, Scripting Events opens one reference window, also when chosen twice; a screen reader
# reads its 184 lines, 5418 characters with CR LF; the focus is on OK, so Space closes it at once.
# ?, Info opens the modal about box over the main window; Space closes it.
source "$E2E_DIR/lib.sh"

EVENTS_TITLE="Scripting Events"

window_count() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l
}

open_events() {
  focus "$MAIN_WIN"
  keys alt+r s
}

use_accessibility
start_editor

# Space right after opening closes the window: OK has the focus.
open_events
events_win=$(wait_window "$EVENTS_TITLE")
# The window takes the focus as it opens; Space is pressed the moment it has it.
wait_until 10 has_focus "$events_win" || fail "the reference did not take the focus"
keys space
wait_until 10 window_gone "$EVENTS_TITLE" || fail "Space right after opening did not close the reference"
editor_running || fail "closing the reference ended the program"

# Chosen twice: still one window.
open_events
events_win=$(wait_window "$EVENTS_TITLE")
open_events
# The second choice brings the open window back to the front.
wait_until 10 has_focus "$events_win" || fail "the second choice did not activate the reference window"
[ "$(window_count "$EVENTS_TITLE")" = 1 ] || fail "choosing Scripting Events twice gave $(window_count "$EVENTS_TITLE") windows"
[ "$(find_window "$EVENTS_TITLE")" = "$events_win" ] || fail "the second choice opened a new window"

wait_until 15 a11y window-text "$EVENTS_TITLE" || fail "could not read the reference text through AT-SPI"
# Lines, and characters with every line break counted as CR LF.
read -r lines characters < <(a11y window-text "$EVENTS_TITLE" |
  /usr/bin/python3 -c 'import sys; t = sys.stdin.read(); n = t.count("\n"); print(n, len(t) + n)')
[ "$lines" = 184 ] || fail "the reference shows $lines lines, expected 184"
[ "$characters" = 5418 ] || fail "the reference shows $characters characters, expected 5418"

focus "$events_win"
keys space
wait_until 10 window_gone "$EVENTS_TITLE" || fail "Space on OK did not close the reference"

# ?, Info: the last menu, reached from File by going left once.
focus "$MAIN_WIN"
keys alt+f Left i
info_win=$(wait_window "Info")
wait_until 10 has_focus "$info_win" || fail "the Info box did not take the focus"
xprop -id "$info_win" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the Info box is not modal"
xprop -id "$info_win" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$MAIN_WIN")" \
  || fail "the Info box does not belong to the main window"
keys space
wait_until 10 window_gone "Info" || fail "Space did not close the Info box"
editor_running || fail "closing the Info box ended the program"

exit_editor
echo "reference: ok"
