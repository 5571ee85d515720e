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

# start_private_desktop <folder>: a private Xvfb as above and a session bus of its own for the
# programs started on it. When the script ends, the program in program_pid (if one is running),
# the bus and Xvfb are stopped and the folder is removed.
start_private_desktop() {
  private_folder=$1 program_pid= bus_pid= xvfb_pid=
  trap stop_private_desktop EXIT
  start_private_xvfb "$1"
  eval "$(dbus-launch --sh-syntax)"
  bus_pid=$DBUS_SESSION_BUS_PID
}

stop_private_desktop() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$private_folder"
}
