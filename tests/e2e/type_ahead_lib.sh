# Keys typed on after a menu command, before a busy program has carried it out: they reach the
# new script, or the box the command opened, in the order typed, and the closed menu takes none
# of them for one of its access keys (the 'e' of "PowerCut" is File's Exit). The program is held
# from the moment the menu is open until the last key is in, as a loaded machine holds it, so
# that every key reaches the X server while the menu still holds the keyboard. Sourced after
# lib.sh by the tests with and without a window manager.
use_accessibility

# menu_then_held <access key>: opens the menu of the main window and holds the program.
menu_then_held() {
  focus "$MAIN_WIN"
  keys "alt+$1"
  wait_until 10 popup_open || fail "the menu of alt+$1 did not open"
  kill -STOP "$EDITOR_PID"
}

go_on() {
  kill -CONT "$EDITOR_PID"
}

# A program that has ended is not waited for: a screen reader looks long for it.
typed_or_ended() {
  ! editor_running || editor_text_is "Script 1" "Sub PowerCut"
}

no_document_window() {
  local read_out
  read_out=$(a11y windows) && [ -z "$read_out" ]
}

run_type_ahead_cases() {
  start_editor

  # File, New, and the script's first words.
  menu_then_held f
  keys n
  type_text "Sub PowerCut"
  go_on
  wait_until 20 typed_or_ended || fail "the typing did not reach Script 1: $(a11y text "Script 1" 2>&1)"
  editor_running || fail "the editor ended: a typed letter chose a command of the closed menu"

  # File, Close (which shares its access key with Close All: the key moves to it, Return chooses
  # it), and No to the question whether to save the script first.
  menu_then_held f
  keys c Return n
  go_on
  wait_until 20 no_document_window || fail "Script 1 was not closed: $(a11y windows 2>&1)"
  no_box || fail "a box is still open: $(a11y boxes)"
  editor_running || fail "the editor ended"
}
