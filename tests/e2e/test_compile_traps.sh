#!/usr/bin/env bash
# F5 with something other than a file in a work file's place: a named pipe, a link another
# user planted in a shared folder, as script.bas and as COMPILE.BAT, and a work file that is
# another name of a file elsewhere (a folder copied with cp -al). The run ends with the report
# naming the file, the editor answers keys at once, and the file the link points to is untouched.
# Read through AT-SPI, as a screen reader would.
source "$E2E_DIR/lib.sh"
use_accessibility

victim="$WORK/victim"
mkdir -p "$victim"

for trap in "pipe script.bas" "pipe COMPILE.BAT" "link script.bas" "link COMPILE.BAT" "hardlink SCRIPT.BAS"; do
  read -r kind name <<<"$trap"
  ws="$WORK/$kind-$name"
  mkdir -p "$ws"
  printf '#!/bin/sh\nprintf "1:should not run\\r\\n" > "$4"\n' >"$ws/VELK.EXE"
  chmod +x "$ws/VELK.EXE"
  printf 'Const A = 1\r\n' >"$ws/VELK.INC"
  if [ "$kind" = pipe ]; then
    mkfifo "$ws/$name"
    expected="Cannot write the work file $name: it is a named pipe"
  else
    printf 'important notes\r\n' >"$victim/$name.txt"
    cp "$victim/$name.txt" "$WORK/expected.txt"
    if [ "$kind" = hardlink ]; then
      ln "$victim/$name.txt" "$ws/$name"
      expected="Cannot write the work file $name: it has other names (hard links)"
    else
      ln -s "../victim/$name.txt" "$ws/$name"
      expected="Cannot write the work file $name: it is a symbolic link"
    fi
  fi

  start_editor "$ws"
  keys alt+f n
  wait_until 10 a11y text "Script 1" || fail "no new script"
  type_text "Sub OnJoin"
  keys F5
  text=$(wait_box_text 20)
  [ "$text" = "$expected" ] || fail "$kind as $name: the box says '$text', not '$expected'"
  keys Return
  wait_box_closed
  # The editor answers: what is typed now lands in the script.
  focus "$MAIN_WIN"
  type_text "X"
  wait_until 10 editor_text_is "Script 1" "Sub OnJoinX" \
    || fail "$kind as $name: the editor did not take a key after the report: $(a11y text "Script 1")"
  # Nothing was written: neither the other work file nor anything through the link.
  for other in script.bas COMPILE.BAT; do
    [ "${other,,}" = "${name,,}" ] || [ ! -e "$ws/$other" ] || fail "$kind as $name: $other was written"
  done
  [ ! -e "$ws/SCRIPT.LOG" ] || fail "$kind as $name: the compiler ran"
  if [ "$kind" = link ]; then
    cmp "$WORK/expected.txt" "$victim/$name.txt" || fail "the file $name points to was changed"
    [ -L "$ws/$name" ] || fail "the link $name was replaced"
  elif [ "$kind" = hardlink ]; then
    cmp "$WORK/expected.txt" "$victim/$name.txt" || fail "the other name of $name was changed"
    [ "$ws/$name" -ef "$victim/$name.txt" ] || fail "$name was replaced"
  else
    [ -p "$ws/$name" ] || fail "the named pipe $name was replaced"
  fi
  exit_editor
done
echo "compile traps: ok"
