#!/usr/bin/env bash
# Under openbox: after the file dialogs, the replace question, the save prompt and the Close All
# Without Save question, the keys typed next reach the script and F5 runs (focus_lib.sh).
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/focus_lib.sh"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
openbox_pid=$!
trap 'kill $openbox_pid 2>/dev/null || true' EXIT
wait_until 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
run_dialog_cases
echo "test_focus_after_dialogs_openbox: ok"
