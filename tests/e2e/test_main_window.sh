#!/usr/bin/env bash
# The main window opens with its caption and size; F5 without a document does nothing;
# File, New gives a document window; File, Exit ends the program at once.
source "$E2E_DIR/lib.sh"

start_editor

read -r x y width height < <(window_geometry "$MAIN_WIN")
[ "$width" = 783 ] && [ "$height" = 602 ] || fail "main window is ${width}x${height}, expected 783x602"

# Two points inside the document area, below the toolbar: one where a new document window
# opens, one to its right and below that no new window covers.
probe_x=$((x + 300))
probe_y=$((y + 250))
workspace=$(pixel "$probe_x" "$probe_y")
far_x=$((x + width - 60))
far_y=$((y + height - 80))
far_workspace=$(pixel "$far_x" "$far_y")

keys F5
# File, New comes after F5: once its window shows, F5 has had its turn.
keys alt+f n
wait_until 5 bash -c "[ \"\$(source $E2E_DIR/lib.sh; pixel $probe_x $probe_y)\" != $workspace ]" \
  || fail "File, New showed no document window"
editor_running || fail "F5 without a document ended the program"
[ -z "$(other_windows)" ] || fail "F5 without a document opened a window"
[ "$(pixel "$far_x" "$far_y")" = "$far_workspace" ] || fail "F5 without a document changed the workspace"
type_text "Sub OnPlayerJoin(Player)"

exit_editor
echo "main window: ok"
