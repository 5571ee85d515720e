# Sourced by the benchmark scripts: start_private_xvfb <folder> starts Xvfb on a display it picks
# itself, sets xvfb_pid and DISPLAY, and keeps its log in the folder. -noreset: an Xvfb that
# starts afresh whenever its last client leaves hangs up on a client connecting meanwhile.
start_private_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$1/display" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$1/display" ] && break
    sleep 0.05
  done
  [ -s "$1/display" ] || { echo "Xvfb did not start" >&2; cat "$1/xvfb.log" >&2; return 1; }
  export DISPLAY=":$(head -n 1 "$1/display")"
}
