#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the tree a Debian system expects, a desktop entry and
# metainfo that the freedesktop and AppStream validators accept, the icon in the hicolor theme,
# the manual pages, a demo workspace whose VELK.EXE leads to the stand-in compiler and works in a
# copy, the entry's command starting the editor in the user's home folder, and the tutorial entry
# handing the installed tutorial page to the desktop's opener.
# (tests/scripts/check_package.sh, run by `make package-check`, installs the Debian package.)
source "$E2E_DIR/lib.sh"

build_dir=$(dirname "$(dirname "$VELK_IDE")")
prefix=$WORK/prefix
cmake --install "$build_dir" --prefix "$prefix" >"$WORK/install.log" 2>&1 \
  || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }

app_id=org.tessivo.velkide
entry=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
demo=$prefix/share/velk-ide/demo
[ -x "$prefix/bin/velk-ide" ] || fail "no bin/velk-ide"
[ -f "$entry" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"
for file in VELK.INC broken_door.bas treasure_chest.bas welcome.bas; do
  [ -f "$demo/$file" ] || fail "no $file in the installed demo workspace"
done
[ -x "$prefix/bin/velk-ide-install-wine" ] || fail "no bin/velk-ide-install-wine"
[ "$(readlink "$demo/VELK.EXE")" = "$prefix/lib/velk-ide/VELK.EXE" ] \
  || fail "the demo's VELK.EXE is not a link to lib/velk-ide/VELK.EXE"
[ -x "$demo/VELK.EXE" ] || fail "no stand-in compiler for the installed demo workspace"
for page in velk-ide velk-ide-install-wine; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.SH NAME" || fail "no manual page $page(1)"
done
for file in copyright changelog.gz; do
  [ -f "$prefix/share/doc/velk-ide/$file" ] || fail "no $file in share/doc/velk-ide"
done

desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$metainfo" >"$WORK/appstream.log" 2>&1 \
  || { cat "$WORK/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
grep -qx "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" <(sed 's/^ *//' "$metainfo") \
  || fail "the metainfo does not launch the desktop entry"

icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 32 48 64 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done

# The stand-in compiler of a copy of the installed demo, made as the README says, finds the error
# in broken_door.bas.
copy=$WORK/demo-copy
cp -r "$demo" "$copy"
(cd "$copy" && cat VELK.INC broken_door.bas >SCRIPT.BAS && ./VELK.EXE SCRIPT.BAS SCRIPT.ASM SCRIPT.BIN SCRIPT.LOG) || true
grep -qE '^[0-9]+:' "$copy/SCRIPT.LOG" || fail "the installed VELK.EXE reports no error for broken_door.bas"

# The entry's command, started the way a desktop starts it: no arguments, no Path=, so in $HOME.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ "$exec_line" = velk-ide ] || fail "the entry's command is '$exec_line'"
grep -q '^Path=' "$entry" && fail "the entry sets a working folder"
# The desktop's opener is a stand-in that writes down the address it is handed.
mkdir -p "$WORK/opener"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$WORK/opened" >"$WORK/opener/xdg-open"
chmod +x "$WORK/opener/xdg-open"
(cd "$HOME" && PATH="$WORK/opener:$prefix/bin:$PATH" exec $exec_line >"$WORK/editor.log" 2>&1) &
EDITOR_PID=$!
MAIN_WIN=$(wait_window "$MAIN_TITLE")
focus "$MAIN_WIN"
[ "$(readlink "/proc/$EDITOR_PID/cwd")" = "$(readlink -f "$HOME")" ] || fail "the editor did not start in the home folder"

# Resources, Toskel's Scripting Tutorial (the entry below Scripting Events) hands the installed
# tutorial page, with its pictures, to the opener.
keys alt+r Down Return
wait_until 10 test -s "$WORK/opened" || fail "the tutorial entry handed nothing to the desktop's opener"
tutorial=$prefix/share/velk-ide/tutorial/index.html
[ "$(cat "$WORK/opened")" = "file://$tutorial" ] \
  || fail "the tutorial entry handed '$(cat "$WORK/opened")', not the installed page $tutorial"
head -n 1 "$tutorial" | grep -qi '^<!DOCTYPE html>' || fail "the installed tutorial is no HTML page"
grep -q 'Joingame' "$tutorial" || fail "the installed tutorial does not teach the events"
for picture in $(grep -o '<img src="[^"]*"' "$tutorial" | cut -d'"' -f2); do
  [ -f "$prefix/share/velk-ide/tutorial/$picture" ] || fail "the tutorial's picture $picture was not installed"
done
exit_editor
echo "install: ok"
