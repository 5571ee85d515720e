#!/usr/bin/env bash
# At 200 % on a 1280 x 1024 screen the main window's design size does not fit: the whole window,
# title bar and borders included, must still open on screen. Tried without a window manager and
# under openbox, which frames the window with a title bar.
source "$E2E_DIR/lib.sh"
export QT_SCALE_FACTOR=2

read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/{split($2, d, "x"); print d[1], d[2]}')

# check_on_screen <label>: the main window and its frame lie wholly on the screen.
check_on_screen() {
  local frame x y width height
  frame=$(outer_window "$MAIN_WIN")
  read -r x y width height < <(window_geometry "$frame")
  echo "$1: frame ${width}x${height}+${x}+${y} on ${screen_width}x${screen_height}"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$screen_width" ] \
    && [ $((y + height)) -le "$screen_height" ] || fail "$1: the main window sticks out of the screen"
  read -r x y width height < <(window_geometry "$MAIN_WIN")
  [ "$width" -ge 600 ] && [ "$height" -ge 400 ] || fail "$1: the main window shrank to ${width}x${height}"
}

start_editor
check_on_screen "no window manager"
exit_editor

start_openbox
start_editor
frame=$(outer_window "$MAIN_WIN")
[ "$frame" != "$MAIN_WIN" ] || fail "openbox did not frame the main window"
# The window manager may move the window once more after mapping it; wait for it to settle.
wait_until 5 bash -c "source $E2E_DIR/lib.sh; read -r x y w h < <(window_geometry $frame); \
  [ \$x -ge 0 ] && [ \$y -ge 0 ] && [ \$((x + w)) -le $screen_width ] && [ \$((y + h)) -le $screen_height ]" || true
check_on_screen "openbox"
exit_editor
echo "fit screen: ok"
