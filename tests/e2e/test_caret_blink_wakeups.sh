#!/usr/bin/env bash
# While the caret blinks in a new script, the editor wakes for the blink itself, twice a second,
# and not two more times at each blink to wait for the X server before it paints the caret again
# (what Qt's X11 backing store does over pixels it handed to the server in shared memory).
source "$E2E_DIR/lib.sh"

start_editor
read -r x y _ _ < <(window_geometry "$MAIN_WIN")
workspace=$(pixel $((x + 300)) $((y + 250)))
workspace_changed() { [ "$(pixel $((x + 300)) $((y + 250)))" != "$workspace" ]; }
keys alt+f n
wait_until 20 workspace_changed || fail "New gave no script window"

# The voluntary context switches of every thread of the editor so far: each is a wake-up.
wake_ups() {
  cat /proc/"$EDITOR_PID"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/{n += $2} END{print n}'
}
# The caret blinks for ten seconds after the last key. Of three stretches of two seconds in that
# time, the quietest is taken: what the window's first paints or a busy machine add to one of
# them is not the blink's.
fewest=
for _ in 1 2 3; do
  before=$(wake_ups)
  sleep 2
  count=$(($(wake_ups) - before))
  echo "the editor woke $count times in two seconds while the caret blinked"
  if [ -z "$fewest" ] || [ "$count" -lt "$fewest" ]; then fewest=$count; fi
done
[ "$fewest" -le 7 ] || fail "the editor woke $fewest times in two seconds while the caret blinked, not about 4"

exit_editor
echo "test_caret_blink_wakeups: ok"
