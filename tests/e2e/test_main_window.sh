#!/usr/bin/env bash
# The main window opens with its caption and size; F5 without a document does nothing;
# File, New gives a document window; File, Exit ends the program at once.
source "$E2E_DIR/lib.sh"

start_editor

read -r x y width height < <(window_geometry "$MAIN_WIN")
[ "$width" = 783 ] && [ "$height" = 602 ] || fail "main window is ${width}x${height}, expected 783x602"

# A point inside the document area, below the toolbar.
probe_x=$((x + 300))
probe_y=$((y + 250))
workspace=$(pixel "$probe_x" "$probe_y")

keys F5
sleep 0.5
editor_running || fail "F5 without a document ended the program"
[ -z "$(other_windows)" ] || fail "F5 without a document opened a window"
[ "$(pixel "$probe_x" "$probe_y")" = "$workspace" ] || fail "F5 without a document changed the workspace"

keys alt+f n
wait_until 5 bash -c "[ \"\$(source $E2E_DIR/lib.sh; pixel $probe_x $probe_y)\" != $workspace ]" \
  || fail "File, New showed no document window"
type_text "Sub OnPlayerJoin(Player)"

exit_editor
echo "main window: ok"
