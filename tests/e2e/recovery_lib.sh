# Helpers for the end-to-end tests of the recovery store; sourced after lib.sh. All starts share
# one state folder, as one user's starts do.

use_accessibility
export STATE_HOME="$WORK/state"
store="$STATE_HOME/velk-ide/recovery"

QUESTION="Some scripts were not saved when VELK IDE last ended. Open them again?"
PROMPT="Save File?"

document_open() {
  a11y_says "$MAIN_TITLE" "frame: $1"
}

asked() {
  a11y_says "VELKIDE" "label: $QUESTION"
}

store_empty() {
  [ -z "$(ls -A "$store" 2>/dev/null)" ]
}

# editor_text_starts_with <caption> <plain text>: what a screen reader reads of the editor
# (up to a NUL byte) begins with the text.
editor_text_starts_with() {
  a11y text "$1" | grep -qF -- "\"$2"
}

# File, Close All Without Save, confirmed: nothing is left in the store.
close_all_without_save() {
  focus "$MAIN_WIN"
  keys alt+f l
  wait_until 10 a11y_says "VELKIDE" "label: Are you sure you want to close everything without saving?" \
    || fail "Close All Without Save did not ask"
  a11y press "VELKIDE" Yes
  wait_until 10 store_empty || fail "Close All Without Save left $(ls -A "$store")"
}

# start_and_answer <button>: the next start asks; the box is answered.
start_and_answer() {
  start_editor "$WORK"
  wait_until 20 asked || fail "the start did not ask about the unsaved scripts: $(a11y boxes 2>&1)"
  local read_out
  read_out=$(a11y texts "VELKIDE")
  for part in "alert: VELKIDE" "push button: Yes" "push button: No"; do
    grep -qxF "$part" <<<"$read_out" || fail "the question has no '$part': $read_out"
  done
  a11y press "VELKIDE" "$1" || fail "no button $1 in the question"
  wait_box_closed
  # The program hands the focus back to its main window itself (test_focus_after_boxes checks
  # that); here the focus is moved away and back all the same, so that what this test checks
  # does not hang on it.
  xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/{print $4}')"
  focus "$MAIN_WIN"
}
