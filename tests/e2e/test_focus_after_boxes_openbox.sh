#!/usr/bin/env bash
# Under openbox: after the compiler's and the failure boxes, the about box, the reference window
# closing and the recovery question, the keys typed next reach the script and F5 runs
# (focus_lib.sh).
source "$E2E_DIR/lib.sh"
source "$E2E_DIR/focus_lib.sh"
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
openbox_pid=$!
trap 'kill $openbox_pid 2>/dev/null || true' EXIT
wait_until 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"
run_box_cases
echo "test_focus_after_boxes_openbox: ok"
