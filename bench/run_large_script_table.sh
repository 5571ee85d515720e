#!/usr/bin/env bash
# The large-script table: the editor beside SciTE and Geany as they ship (Debian's scite and geany),
# every figure measured from outside the programs on a private Xvfb display, in interleaved rounds
# (each program once, then again), as the median of the rounds with their range and each ratio
# the median of the per-round ratios:
#   open 20 MB, 100 MB, 200 MB and 1 GB, each program through its own Open dialog, net of what
#     the dialog itself costs, and the peers started with the script
#     (bench/open/run_open_through_dialogs.sh): Enter -> first page, Enter -> idle, the processor
#     time from Enter to idle, the resident memory at rest;
#   a key at the end of 20 MB (typed and erased, the median of 50; bench_x11_large_scripts peer);
#   the first key at the end right after opening 20 MB, 200 MB and 1 GB, and the slowest of a
#     burst of 40 keys there against their median (peer-burst-end);
#   the longest freeze of a burst of 40 keys typed from the first page of 200 MB on (peer-burst);
#   Paste of 1 MB at the end of 2 MB, its processor time (peer with another program owning the
#     clipboard);
#   the wake-ups while the caret blinks (context switches of all threads over the first 8 s with
#     a new, empty script, as each program ships: its caret blinking).
# Ours is driven as bench_x11_large_scripts serve (the program with the script opened, its
# recovery store on, as a user's is) for all but the open rows, where it is the real program
# through its real dialog. The load average is printed at the start and the end: other work on
# the machine shows in the ranges.
# The 1 GB script is left out, and said so, when the disk or the memory would not hold it.
# Geany is given each script under a .txt name, as the open rows explain.
# Run time: about 17 minutes at 3 rounds on a 15-core machine shared with other work (the 1 GB
# rows about a third of it).
# Usage: run_large_script_table.sh <velk_ide> <rounds> [data folder]
# The scripts are generated once under <data folder>/velk-bench-data (default /tmp), never in the
# source tree; bench_x11_large_scripts is taken from velk_ide's build (VELK_BENCH_BINARY).
set -euo pipefail

velk_ide=$(readlink -f "$1")
rounds=$2
data=${3:-/tmp}/velk-bench-data
here=$(dirname "$(readlink -f "$0")")
bench=$(readlink -f "${VELK_BENCH_BINARY:-$(dirname "$velk_ide")/../bench/bench_x11_large_scripts}")
export VELK_BENCH_BINARY=$bench
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 LANG=C.UTF-8
for program in scite geany xdotool xclip; do
  command -v "$program" >/dev/null || { echo "$program is not installed (Debian package $program)" >&2; exit 1; }
done
[ -x "$bench" ] || { echo "no $bench: build it (cmake --build build/release --target bench_x11_large_scripts)" >&2; exit 1; }

echo "== large-script table, $rounds rounds; at the start: $(uptime)"
mkdir -p "$data"
[ -s "$data/script_2mb.bas" ] || "$bench" make-script "$data/script_2mb.bas" 2000000
for mb in 20 100 200; do
  [ -s "$data/script_${mb}mb.bas" ] || "$bench" make-script "$data/script_${mb}mb.bas" "${mb}000000"
done
# A GB on disk, and in memory about 3 GB for ours and 2 for a peer, one program at a time.
gb=
free_disk_mb=$(df -Pm "$data" | awk 'NR == 2 {print $4}')
free_memory_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo)
if [ -s "$data/script_1gb.bas" ] || [ "$free_disk_mb" -gt 4000 ]; then
  if [ "$free_memory_mb" -gt 8000 ]; then
    [ -s "$data/script_1gb.bas" ] || "$bench" make-script "$data/script_1gb.bas" 1000000000
    gb="$data/script_1gb.bas"
  else
    echo "the 1 GB script is left out: $free_memory_mb MB of memory available, 8000 needed"
  fi
else
  echo "the 1 GB script is left out: $free_disk_mb MB free on the disk, 4000 needed"
fi

work=$(mktemp -d)
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
raw="$work/raw"
: >"$raw"

echo "== open, through each program's dialog and the peers started with the script"
VELK_BENCH_RAW="$raw" "$here/open/run_open_through_dialogs.sh" "$velk_ide" "$rounds" \
  "$data/script_20mb.bas" "$data/script_100mb.bas" "$data/script_200mb.bas" ${gb:+"$gb"}

. "$here/private_xvfb.sh"
start_private_desktop "$work"

# A home of its own for each program started; with "still", GTK's caret does not blink (Geany
# follows it), so that a blink is not taken for the answer to a key.
new_home() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -p "$home/state" "$home/config/gtk-3.0" "$home/recovery"
  [ "${1:-}" = still ] && printf '[Settings]\ngtk-cursor-blink=false\n' >"$home/config/gtk-3.0/settings.ini"
  echo "$home"
}

in_home() {
  local home=$1
  shift
  cd "$home" && HOME="$home" XDG_STATE_HOME="$home/state" XDG_CONFIG_HOME="$home/config" \
    VELK_BENCH_RECOVERY="$home/recovery" exec "$@"
}

command_of() {
  case $1 in
    ours) echo "$bench serve" ;;
    scite) echo "scite -caret.period=0" ;;
    geany) echo "geany -i" ;;
  esac
}

# peer_rows <section> <round> <who> <bench mode> <script> [paste bytes]: one run of
# bench_x11_large_scripts driving the program, its figures added as rows.
peer_rows() {
  local section=$1 round=$2 who=$3 mode=$4 script=$5
  shift 5
  local home label
  home=$(new_home still)
  label=$(basename "$script")
  if [ "$who" = geany ]; then
    ln -s "$script" "$home/${label%.*}.txt"
    script="$home/${label%.*}.txt"
  fi
  # shellcheck disable=SC2046
  (in_home "$home" "$bench" "$mode" "$script" "$@" -- $(command_of "$who") 2>"$home/log") |
    awk -F '\t' -v section="$section" -v script="$label" -v round="$round" -v who="$who" \
      '{ printf "%s\t%s\t%s\t%s\t%s\t%s\n", section, script, round, who, $2, $3 }' >>"$raw" || true
}

switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/_ctxt_switches:/{n += $2} END{print n}'
}

# blinking <round> <who>: the program started on its own with a new, empty script and the
# keyboard, as it ships; its wake-ups per second over the first 8 s after the last key.
blinking() {
  local round=$1 who=$2 name window=
  local home
  home=$(new_home)
  case $who in
    ours) name="VELK IDE by Ulmoth"; (in_home "$home" "$velk_ide" >"$home/log" 2>&1) & ;;
    scite) name=SciTE; (in_home "$home" scite >"$home/log" 2>&1) & ;;
    geany) name=Geany; (in_home "$home" geany -i >"$home/log" 2>&1) & ;;
  esac
  program_pid=$!
  for _ in $(seq 400); do
    window=$(xdotool search --onlyvisible --pid "$program_pid" --name "$name" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.05
  done
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    # Ours starts with no script; the peers with an empty one, their caret in it.
    [ "$who" = ours ] && xdotool key alt+f n
    # What start-up and the new window set going is over by then.
    sleep 1
    local before after
    before=$(switches "$program_pid")
    sleep 8
    after=$(switches "$program_pid")
    printf 'wake-ups\tnew script\t%s\t%s\tblinking\t%s\n' "$round" "$who" \
      "$(awk -v n=$((after - before)) 'BEGIN{printf "%.2f", n / 8}')" >>"$raw"
  else
    echo "$who: no window" >&2
  fi
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=
}

echo "== keys, bursts, Paste and the caret's wake-ups ($rounds rounds)"
for round in $(seq "$rounds"); do
  for who in ours scite geany; do
    peer_rows keys "$round" "$who" peer "$data/script_20mb.bas"
    for script in "$data/script_20mb.bas" "$data/script_200mb.bas" ${gb:+"$gb"}; do
      peer_rows burst-end "$round" "$who" peer-burst-end "$script"
    done
    peer_rows burst "$round" "$who" peer-burst "$data/script_200mb.bas"
    peer_rows paste "$round" "$who" peer "$data/script_2mb.bas" 1000000
    blinking "$round" "$who"
  done
done

echo "== the table: median of $rounds rounds (lowest-highest); ratios: medians of per-round ratios"
python3 "$here/large_script_table.py" table "$raw"
echo "== at the end: $(uptime)"
