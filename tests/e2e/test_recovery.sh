#!/usr/bin/env bash
# Typed text survives the end of the program: a new script and an opened file typed into, then the
# editor killed with SIGKILL, ended with File, Exit, or with SIGTERM; each time the next start
# asks, and Yes brings the windows back with their captions and texts byte for byte. No leaves
# nothing to ask about, nor do the save prompt's No and Close All Without Save. And a power cut:
# one second after the last key, every byte written to the store has been flushed to the disk.
source "$E2E_DIR/lib.sh"

QUESTION="Some scripts were not saved when VELK IDE last ended. Open them again?"
PROMPT="Save File?"
export STATE_HOME="$WORK/state"
store="$STATE_HOME/velk-ide/recovery"

document_open() {
  a11y_says "$MAIN_TITLE" "frame: $1"
}

asked() {
  a11y_says "VELKIDE" "label: $QUESTION"
}

store_empty() {
  [ -z "$(ls -A "$store" 2>/dev/null)" ]
}

# editor_text_is <caption> <text>: the document window's editor holds exactly that text.
editor_text_is() {
  [ "$(a11y text "$1")" = "$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$2")" ]
}

# A script as they are: Windows-1252 letters, a lone CR, a lone LF, a NUL byte.
printf 'Sub OnJoin()\r\n\tSay "Gr\xfc\xdf Gott, \x80 10"\rEnd Sub\n\x00Const A = 1' >"$WORK/join.bas"

# type_into_two <tag>: Script 1 typed into, and join.bas opened and typed into at its end.
type_into_two() {
  start_editor "$WORK"
  keys alt+f n
  wait_until 10 document_open "Script 1" || fail "New gave no Script 1"
  type_text "Sub $1"
  open_file join.bas
  wait_until 10 document_open "$WORK/join.bas" || fail "join.bas did not open"
  keys ctrl+End
  type_text " ' $1"
  wait_until 10 editor_text_is "$WORK/join.bas" "$(iconv -f WINDOWS-1252 -t UTF-8 "$WORK/join.bas") ' $1" \
    || fail "the typing did not reach join.bas: $(a11y text "$WORK/join.bas")"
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
}

for how in kill exit term; do
  type_into_two "$how"
  case $how in
    kill) kill -9 "$EDITOR_PID" ;;
    exit) exit_editor ;;
    term) kill -TERM "$EDITOR_PID" ;;
  esac
  wait "$EDITOR_PID" 2>/dev/null || true

  start_and_answer Yes
  wait_until 10 document_open "Script 1" || fail "$how: Yes did not bring back Script 1"
  wait_until 10 document_open "$WORK/join.bas" || fail "$how: Yes did not bring back join.bas"
  editor_text_is "Script 1" "Sub $how" || fail "$how: Script 1 came back as $(a11y text "Script 1")"
  # Byte for byte: join.bas, saved under a new name, is the file with the typing and Save's CR LF.
  save_as "back-$how.bas"
  cmp -s "$WORK/back-$how.bas" <(cat "$WORK/join.bas"; printf " ' %s\r\n" "$how") \
    || fail "$how: join.bas came back as $(od -c "$WORK/back-$how.bas" | head -n 8)"

  # The windows brought back keep their text too; No then removes it.
  kill -9 "$EDITOR_PID"
  wait "$EDITOR_PID" 2>/dev/null || true
  start_and_answer No
  store_empty || fail "$how: No left $(ls -A "$store")"
  [ -z "$(a11y windows)" ] || fail "$how: No opened windows: $(a11y windows)"
  exit_editor
done

# The save prompt's No and Close All Without Save leave nothing to ask about.
start_editor "$WORK"
keys alt+f n
type_text "Sub Discarded"
wait_until 10 bash -c "[ -n \"\$(ls -A '$store')\" ]" || fail "typing kept nothing in the store"
keys ctrl+F4
wait_until 20 a11y_says "$PROMPT" "label: Save Script 1 before closing?" || fail "no save prompt"
a11y press "$PROMPT" No
wait_until 10 store_empty || fail "the prompt's No left $(ls -A "$store")"
focus "$MAIN_WIN"
keys alt+f n
type_text "Sub Discarded"
keys alt+f n
type_text "Sub Also"
wait_until 10 bash -c "[ \$(ls -A '$store' | wc -l) -eq 2 ]" || fail "two typed scripts do not have a store each"
focus "$MAIN_WIN"
keys alt+f l
wait_until 10 a11y_says "VELKIDE" "label: Are you sure you want to close everything without saving?" \
  || fail "Close All Without Save did not ask"
a11y press "VELKIDE" Yes
wait_until 10 store_empty || fail "Close All Without Save left $(ls -A "$store")"
kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null || true

# Closing the question without an answer keeps the scripts for the next start.
start_editor "$WORK"
keys alt+f n
type_text "Sub Kept"
kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null || true
start_editor "$WORK"
wait_until 20 asked || fail "the start did not ask"
/usr/bin/python3 "$E2E_DIR/wm_close.py" "$(find_window VELKIDE)"
wait_box_closed
[ -z "$(a11y windows)" ] || fail "closing the question opened windows: $(a11y windows)"
exit_editor
start_and_answer Yes
wait_until 10 document_open "Script 1" || fail "the kept script did not come back"
editor_text_is "Script 1" "Sub Kept" || fail "the kept script came back as $(a11y text "Script 1")"
focus "$MAIN_WIN"
keys alt+f l
wait_until 10 a11y_says "VELKIDE" "label: Are you sure you want to close everything without saving?" \
  || fail "Close All Without Save did not ask"
a11y press "VELKIDE" Yes
wait_until 10 store_empty || fail "Close All Without Save left $(ls -A "$store")"
exit_editor

# A power cut: with the editor stopped one second after its last key, every write to the store
# has been followed by a flush of that file to the disk.
if command -v strace >/dev/null; then
  (cd "$WORK" && XDG_STATE_HOME="$STATE_HOME" exec strace -f -qq -y -e trace=writev,fdatasync,fsync \
    -o "$WORK/strace.log" "$VELK_IDE" >"$WORK/editor.log" 2>&1) &
  tracer=$!
  MAIN_WIN=$(wait_window "$MAIN_TITLE" 60)
  EDITOR_PID=$(xdotool getwindowpid "$MAIN_WIN")
  focus "$MAIN_WIN"
  keys alt+f n
  type_text "Sub PowerCut"
  sleep 1
  kill -STOP "$EDITOR_PID"
  grep -q "writev(.*velk-ide/recovery/" "$WORK/strace.log" || fail "the trace shows no write to the store"
  # Once the tracer has let go, its log is whole.
  kill -INT "$tracer"
  wait "$tracer" 2>/dev/null || true
  last=$(grep -E "(writev|fdatasync)\(.*velk-ide/recovery/" "$WORK/strace.log" | tail -n 1)
  [[ $last == *fdatasync* ]] || fail "the last write to the store was not flushed: $last"
  kill -9 "$EDITOR_PID"
  start_and_answer No
  exit_editor
else
  echo "strace is not installed: the flush to the disk is not traced"
fi
echo "recovery: ok"
