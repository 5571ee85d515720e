#!/usr/bin/env bash
# What the user decides leaves nothing of the recovery store: the save prompt's No and Close All
# Without Save; closing the start's question without an answer keeps the scripts for the next
# start. And a power cut: one second after the last key, every byte written to the store has
# been flushed to the disk.
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/recovery_lib.sh"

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
close_all_without_save
kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null || true

# Closing the question without an answer keeps the scripts for the next start.
start_editor "$WORK"
keys alt+f n
type_text "Sub Kept"
wait_until 10 editor_text_is "Script 1" "Sub Kept" || fail "the typing did not reach Script 1: $(a11y text "Script 1" 2>&1)"
kill -9 "$EDITOR_PID"
wait "$EDITOR_PID" 2>/dev/null || true
start_editor "$WORK"
wait_until 20 asked || fail "the start did not ask"
/usr/bin/python3 "$E2E_DIR/wm_close.py" "$(find_window VELKIDE)"
wait_box_closed
xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/{print $4}')"
[ -z "$(a11y windows)" ] || fail "closing the question opened windows: $(a11y windows)"
exit_editor
start_and_answer Yes
wait_until 10 document_open "Script 1" || fail "the kept script did not come back"
editor_text_is "Script 1" "Sub Kept" || fail "the kept script came back as $(a11y text "Script 1")"
close_all_without_save
exit_editor

# A power cut: with no key after the last one, the editor flushes every file of the store to the
# disk on its own, after the file's last write. Its trace is the sign waited for; the editor is
# then stopped, and the trace up to the stop must still show it.
if command -v strace >/dev/null; then
  cat >"$WORK/flushed.py" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().split("--- SIGSTOP")[0].splitlines()
last_write, flushed = {}, {}
pending = {}
for number, line in enumerate(lines):
    tid = line.split()[0]
    call = re.search(r"(writev|fdatasync)\((\d+)<([^>]*velk-ide/recovery/[^>]*)>", line)
    if call:
        name, path = call.group(1), call.group(3)
        if name == "writev":
            last_write[path] = number
        elif line.rstrip().endswith("= 0"):
            flushed[path] = number
        elif "<unfinished" in line:
            pending[tid] = path
    elif "<... fdatasync resumed>" in line and line.rstrip().endswith("= 0") and tid in pending:
        flushed[pending.pop(tid)] = number
if not last_write:
    sys.exit("no write to the store was traced")
for path, number in last_write.items():
    if flushed.get(path, -1) < number:
        sys.exit(f"{path}: written after its last flush")
PY
  (cd "$WORK" && XDG_STATE_HOME="$STATE_HOME" exec strace -f -qq -y -e trace=writev,fdatasync,fsync \
    -o "$WORK/strace.log" "$VELK_IDE" >"$WORK/editor.log" 2>&1) &
  tracer=$!
  MAIN_WIN=$(wait_window "$MAIN_TITLE" 60)
  EDITOR_PID=$(xdotool getwindowpid "$MAIN_WIN")
  focus "$MAIN_WIN"
  keys alt+f n
  type_text "Sub PowerCut"
  wait_until 20 editor_text_is "Script 1" "Sub PowerCut" || fail "the typing did not reach Script 1: $(a11y text "Script 1" 2>&1)"
  wait_until 20 /usr/bin/python3 "$WORK/flushed.py" "$WORK/strace.log" ||
    fail "the store was not flushed to the disk after the last key: $(/usr/bin/python3 "$WORK/flushed.py" "$WORK/strace.log" 2>&1)"
  kill -STOP "$EDITOR_PID"
  kill -9 "$EDITOR_PID"
  wait "$tracer" 2>/dev/null || true
  /usr/bin/python3 "$WORK/flushed.py" "$WORK/strace.log" || fail "the store was not on the disk when the editor stopped"
  start_and_answer No
  exit_editor
else
  echo "strace is not installed: the flush to the disk is not traced"
fi
echo "recovery: ok"
