#!/usr/bin/env bash
# F5 with a real Windows console program as VELK.EXE, run through Wine: an error on script line 3
# selects that line and shows the compiler's message; a clean script shows nothing. The program
# is built by the project's build with MinGW (tools/velk_console), 64-bit, and 32-bit as well
# when this Wine runs 32-bit programs. Read through AT-SPI, as a screen reader would.

source "$E2E_DIR/lib.sh"

skip() {
  echo "SKIPPED: $*"
  exit 77
}

tools=$(dirname "$VELK_COMPILER")
command -v wine >/dev/null || skip "Wine is not installed (scripts/install-deps installs it)"
[ -f "$tools/velk_console64.exe" ] || skip "no MinGW cross compiler, so no Windows program was built (package gcc-mingw-w64-x86-64)"

# A prefix of the test's own, prepared before the clock runs, as scripts/install-wine does for a user.
export WINEPREFIX="$WORK/wineprefix"
WINEDEBUG=-all wineboot -i >"$WORK/wineboot.log" 2>&1 || { cat "$WORK/wineboot.log"; fail "wineboot failed"; }
stop_wine() { wineserver -k 2>/dev/null || true; }
trap 'stop_wine' EXIT
use_accessibility

# run_program <folder> <exe> <bits>: a workspace with the Windows program as VELK.EXE and two include
# lines; a script whose first line wraps in the window of the designed size, and whose third
# line is the error; F5.
run_program() {
  local ws=$1 exe=$2 bits=$3
  mkdir -p "$ws"
  cp "$exe" "$ws/VELK.EXE"
  printf 'Const A = 1\r\nConst B = 2\r\n' >"$ws/VELK.INC"
  start_editor "$ws"
  keys alt+f n
  type_text "' a first line long enough to wrap more than once in the window"
  keys Return
  type_text "Sub OnJoin"
  keys Return
  type_text "Error here"
  keys Return
  type_text "End Sub"
  keys F5
  local text
  text=$(wait_box_text 60)
  [ "$text" = "Syntax error" ] || fail "$bits-bit: the box says '$text', not 'Syntax error'"
  local selected
  selected=$(selected_text "Script 1")
  [ "$selected" = "Error here" ] || fail "$bits-bit: '$selected' is selected, not the third line"
  focus_box
  keys Return
  wait_box_closed

  # The same window, the error line gone: the compiler writes its compiled file and nothing shows.
  rm -f "$ws/SCRIPT.LOG"
  focus "$MAIN_WIN"
  keys ctrl+a
  type_text "Sub OnJoin"
  keys Return
  type_text "End Sub"
  keys F5
  wait_until 60 test -s "$ws/SCRIPT.BIN" || fail "$bits-bit: the clean script was not compiled"
  wait_until 10 bash -c "head -c 2 '$ws/SCRIPT.LOG' | cmp -s - <(printf '\r\n')" || fail "$bits-bit: no empty log line"
  # The run ends by turning the editor white again; no box may have opened by then.
  read -r x y _ _ < <(window_geometry "$MAIN_WIN")
  wait_until 10 bash -c "source $E2E_DIR/lib.sh; [ \"\$(pixel $((x + 300)) $((y + 300)))\" = FFFFFF ]" \
    || fail "$bits-bit: the editor did not turn white after the run"
  [ -z "$(a11y boxes)" ] || fail "$bits-bit: a box appeared for a clean script: $(a11y boxes)"
  editor_running || fail "$bits-bit: the editor ended"
  exit_editor
  echo "wine compiler, $bits-bit: ok"
}

run_program "$WORK/ws64" "$tools/velk_console64.exe" 64

# A 32-bit program runs only where Wine has its 32-bit side (wine32) and the system runs 32-bit
# programs at all; find out rather than guess.
if [ ! -f "$tools/velk_console32.exe" ]; then
  echo "wine compiler, 32-bit: skipped (no i686 MinGW cross compiler, package gcc-mingw-w64-i686)"
else
  probe="$WORK/probe32"
  mkdir -p "$probe"
  printf 'x\r\n' >"$probe/script.bas"
  (cd "$probe" && WINEDEBUG=-all timeout 60 wine "$tools/velk_console32.exe" SCRIPT.BAS SCRIPT.ASM SCRIPT.BIN SCRIPT.LOG) \
    >"$WORK/probe32.log" 2>&1 || true
  if [ -f "$probe/SCRIPT.LOG" ]; then
    run_program "$WORK/ws32" "$tools/velk_console32.exe" 32
  else
    echo "wine compiler, 32-bit: skipped (this Wine runs no 32-bit programs: $(head -n 1 "$WORK/probe32.log"))"
    # Debian's Wine without wine32: F5 says it cannot run the compiler, and the terminal says why.
    if grep -q '^wine32=' "$(readlink -f "$(command -v wine)")" && [ ! -e /usr/lib/wine/wine ]; then
      ws="$WORK/ws32_missing"
      mkdir -p "$ws"
      cp "$tools/velk_console32.exe" "$ws/VELK.EXE"
      printf 'Const A = 1\r\n' >"$ws/VELK.INC"
      start_editor "$ws"
      keys alt+f n
      type_text "Sub OnJoin"
      keys F5
      text=$(wait_box_text 60)
      [ "$text" = "Unable to execute velk.exe!" ] || fail "32-bit without wine32: the box says '$text'"
      grep -q "^velk_ide: VELK.EXE is a 32-bit Windows program .*wine32" "$WORK/editor.log" \
        || fail "32-bit without wine32: the terminal does not say why"
      focus_box
      keys Return
      wait_box_closed
      exit_editor
      echo "wine compiler, 32-bit without wine32: the terminal says what to install: ok"
    fi
  fi
fi
echo "wine compiler: ok"
