# Keys typed on after a menu command or after answering a question, before a busy program has
# carried it out: they reach the script, or the box the command opened, in the order typed, F5
# among them runs the test compile, and the closed menu takes none of them for one of its access
# keys (the 'e' of "PowerCut" is File's Exit). The program is held (as a loaded machine holds it)
# from the moment the menu or the question is open until the last key is in, so that every key
# reaches the X server while the menu holds the keyboard or the question has the focus; the
# questions are also answered and typed on at once, unheld. Sourced after lib.sh by the tests
# with and without a window manager.
use_accessibility

CAPTION="Script 1"
ws="$WORK/ws"
mkdir -p "$ws"
# A compiler that finds no error.
cat >"$ws/VELK.EXE" <<'SH'
#!/bin/sh
: >"$4"; : >"$3"
SH
chmod +x "$ws/VELK.EXE"
printf "' include\r\n" >"$ws/VELK.INC"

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
  ! editor_running || editor_text_is "$CAPTION" "$1"
}

script_holds() {
  a11y text "$CAPTION" | grep -qF -- "$1"
}

# script_texts: each document window's caption and text, one a line, in the order they opened.
script_texts() {
  local caption
  a11y windows | sed -E 's/( -?[0-9]+){4}$//' | while read -r caption; do
    echo "$caption: $(a11y text "$caption" </dev/null)"
  done
}

# two_scripts_hold <text> <text>: two document windows are open, holding those texts in turn.
two_scripts_hold() {
  [ "$(script_texts)" = "$(printf '%s: "%s"\n%s: "%s"' "Script 2" "$1" "Script 3" "$2")" ]
}

no_document_window() {
  local read_out
  read_out=$(a11y windows) && [ -z "$read_out" ]
}

# compiled <case>: F5 ran the test compile, and it has ended.
compiled() {
  wait_until 20 test -e "$ws/COMPILE.BAT" || fail "$1: F5 did not run"
  wait_until 20 background_white || fail "$1: the compile did not end"
  rm -f "$ws/COMPILE.BAT"
}

# answer_and_type_on <held|at_once> <mark> <answer> <what it is>: the question that has the focus is
# answered with the key, and the mark and F5 are typed on at once (held: while the program is
# held from before the answer); the mark reaches the script and F5 runs the compile.
answer_and_type_on() {
  local how=$1 mark=$2 answer=$3 what=$4
  [ "$how" = held ] && kill -STOP "$EDITOR_PID"
  keys "$answer"
  type_text "$mark"
  keys F5
  [ "$how" = held ] && go_on
  wait_until 20 script_holds "$mark" || fail "$how, $what: the keys typed on did not reach the script: $(a11y text "$CAPTION" 2>&1)"
  compiled "$how, $what"
}

# answered_then_typed <held|at_once> <mark> <answer> <box title> <keys that open it...>: the
# question is answered with the key and typed on at once, F5 last; the answer keeps the script.
answered_then_typed() {
  local how=$1 mark=$2 answer=$3 title=$4 box
  shift 4
  focus "$MAIN_WIN"
  keys "$@"
  box=$(wait_window "$title" 40)
  focus "$box"
  answer_and_type_on "$how" "$mark" "$answer" "$answer in '$title'"
}

# replace_answered_then_typed <held|at_once> <mark>: Save As onto the script's own file, and Yes
# to the question whether to replace it, typed on at once.
replace_answered_then_typed() {
  local how=$1 mark=$2 dialog question
  focus "$MAIN_WIN"
  keys alt+f a a Return
  dialog=$(wait_window "Save As" 40)
  focus "$dialog"
  keys ctrl+a
  type_text "ahead.bas"
  keys Return
  wait_until 20 bash -c "/usr/bin/python3 '$E2E_DIR/a11y.py' texts 'Save As' | grep -q 'already exists'" \
    || fail "$how: no replace question"
  question=$(other_window "Save As" "$dialog")
  wait_focus "$question"
  answer_and_type_on "$how" "$mark" alt+y "Yes to replacing"
}

run_type_ahead_cases() {
  start_editor "$ws"
  PROBE_POINT=

  # File, New, a line of the script and F5.
  menu_then_held f
  keys n
  type_text "Sub PowerCut"
  keys F5
  go_on
  wait_until 20 typed_or_ended "Sub PowerCut" || fail "the typing did not reach $CAPTION: $(a11y text "$CAPTION" 2>&1)"
  editor_running || fail "the editor ended: a typed letter chose a command of the closed menu"
  compiled "File, New, a line and F5"

  # No to closing everything without saving, by its letter and by its access key.
  local how answer n=0
  for how in held at_once; do
    for answer in n alt+n; do
      n=$((n + 1))
      answered_then_typed "$how" " k$n" "$answer" VELKIDE alt+f l
    done
  done

  # Yes to replacing the script's file: the first Save As makes it, the next ones ask.
  save_as ahead.bas
  wait_until 20 test -e "$ws/ahead.bas" || fail "Save As wrote no file"
  for how in held at_once; do
    n=$((n + 1))
    replace_answered_then_typed "$how" " k$n"
  done

  # File, Close (which shares its access key with Close All: the key moves to it, Return chooses
  # it), and No to the question whether to save the script first.
  menu_then_held f
  keys c Return n
  go_on
  wait_until 20 no_document_window || fail "the script was not closed: $(a11y windows 2>&1)"
  no_box || fail "a box is still open: $(a11y boxes)"
  editor_running || fail "the editor ended"

  # Two commands typed while the first menu holds the keyboard: the second File, New opens a
  # script of its own, and each script gets its own words.
  menu_then_held f
  keys n
  type_text "Sub One"
  keys alt+f n
  type_text "Sub Two"
  go_on
  wait_until 20 two_scripts_hold "Sub One" "Sub Two" || fail "two File, New typed ahead: $(script_texts 2>&1)"
  editor_running || fail "the editor ended"

  # Yes to saving the script as it closes opens the file dialog: the name and Enter typed on at
  # once reach the dialog and save the script there.
  local box
  focus "$MAIN_WIN"
  keys alt+f c Return
  box=$(wait_window "Save File?" 40)
  focus "$box"
  kill -STOP "$EDITOR_PID"
  keys y ctrl+a
  type_text "$ws/held.bas"
  keys Return
  go_on
  wait_until 20 test -e "$ws/held.bas" || fail "Yes, a name and Enter typed on at once saved nothing: $(program_windows)"
  wait_until 20 bash -c "[ \"\$(cat '$ws/held.bas')\" = 'Sub Two' ]" || fail "the saved script holds '$(cat "$ws/held.bas")'"
  editor_running || fail "the editor ended"
}
