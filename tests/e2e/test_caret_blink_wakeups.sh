#!/usr/bin/env bash
# While the caret blinks in a new script, the editor wakes for the blink itself, twice a second,
# and not two more times at each blink to wait for the X server before it paints the caret again
# (what Qt's X11 backing store does over pixels it handed to the server in shared memory).
source "$E2E_DIR/lib.sh"

start_editor
read -r x y width height < <(window_geometry "$MAIN_WIN")
workspace=$(pixel $((x + 300)) $((y + 250)))
workspace_changed() { [ "$(pixel $((x + 300)) $((y + 250)))" != "$workspace" ]; }
keys alt+f n
wait_until 20 workspace_changed || fail "New gave no script window"

# The voluntary context switches of every thread of the editor so far: each is a wake-up.
wake_ups() {
  cat /proc/"$EDITOR_PID"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches:/{n += $2} END{print n}'
}
# The blink is the clock: the main window's pixels, read from the X server (which wakes the
# editor for nothing), change only when the caret comes or goes.
window_pixels() {
  import -window root -crop "${width}x${height}+$x+$y" -depth 8 rgb:- 2>/dev/null | md5sum
}
pixels_changed_from() { [ "$(window_pixels)" != "$1" ]; }
next_blink() {
  local now
  now=$(window_pixels)
  wait_until 3 pixels_changed_from "$now" || fail "the caret did not blink"
}
# The caret blinks for ten seconds after the last key: a key that moves nothing starts each
# stretch of four blinks (two seconds) afresh. Of three stretches the quietest is taken: what the
# window's first paints or a busy machine add to one of them is not the blink's.
fewest=
for _ in 1 2 3; do
  keys Right
  next_blink
  before=$(wake_ups)
  for _ in 1 2 3 4; do next_blink; done
  count=$(($(wake_ups) - before))
  echo "the editor woke $count times in four blinks of the caret"
  if [ -z "$fewest" ] || [ "$count" -lt "$fewest" ]; then fewest=$count; fi
done
[ "$fewest" -le 7 ] || fail "the editor woke $fewest times in four blinks of the caret, not about 4"

exit_editor
echo "test_caret_blink_wakeups: ok"
