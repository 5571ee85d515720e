#!/usr/bin/env bash
# Menus, toolbar, window arrangement and the clipboard as a user and a screen reader meet them:
# File and Window opened without a document show their document entries disabled and enabled
# again with one; F5 acts on the state the last opening of Compile left; the toolbar's Save acts
# while File's Save is disabled; Toolbar hides and shows the toolbar with its check mark; the two
# tilings give bands and columns; Cut, Copy and Paste move text through the real clipboard
# between two documents, line breaks LF outside (Edit, Copy, the copy keys and the selection
# clipboard alike) and CR LF inside.
source "$E2E_DIR/lib.sh"
use_accessibility
READ=(/usr/bin/python3 "$E2E_DIR/a11y.py")

# read_is <expected> <read arguments...>: waits until the reading is exactly the expected text.
read_is() {
  local expected=$1
  shift
  wait_until 5 bash -c '[ "$("$@")" = "$0" ]' "$expected" "${READ[@]}" "$@" && return 0
  echo "--- read $*: expected" >&2
  printf '%s\n' "$expected" >&2
  echo "--- got" >&2
  "${READ[@]}" "$@" >&2 || true
  return 1
}

# open_menu <access key> <caption> <expected entries>: opens a menu by keyboard, reads its
# entries while it is open and closes it again.
open_menu() {
  focus "$MAIN_WIN"
  keys "alt+$1"
  read_is "$3" menu "$2" || fail "the $2 menu does not show the expected states"
  keys Escape Escape
}

click_button() {
  local x y w h
  read -r x y w h < <("${READ[@]}" extents "push button" "$1")
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

clipboard_is() {
  wait_until 5 bash -c '[ "$(xclip -selection clipboard -o)" = "$0" ]' "$1" \
    || fail "the clipboard holds '$(xclip -selection clipboard -o 2>&1)', expected '$1'"
}

put_on_clipboard() {
  printf "$1" | xclip -selection clipboard -i >/dev/null 2>&1
  clipboard_is "$(printf "$1")"
}

# windows_are <bands|columns>: the document windows that show share the area without overlap,
# one above the other or side by side.
windows_are() {
  "${READ[@]}" windows | awk -v kind="$1" '
    { x[NR] = $(NF-3); y[NR] = $(NF-2); w[NR] = $(NF-1); h[NR] = $NF }
    END {
      if (NR < 2) exit 1
      for (i = 1; i <= NR; i++) for (j = 1; j <= NR; j++) {
        if (i == j) continue
        if (kind == "bands" && (x[i] != x[j] || w[i] != w[j])) exit 1
        if (kind == "columns" && (y[i] != y[j] || h[i] != h[j])) exit 1
        if (x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i]) exit 1
      }
    }'
}

FILE_WITHOUT="New 1
Open... 1
Close 0
Close All 0
Close All Without Save 0
Save 0
Save As... 0
Recent Scripts 0
Exit 1"
FILE_WITH="New 1
Open... 1
Close 1
Close All 1
Close All Without Save 1
Save 1
Save As... 1
Recent Scripts 0
Exit 1"
WINDOW_WITHOUT="View New 0
Cascade 0
Tile Horizontal 0
Tile Vertical 0
Symbole anordnen 0"
WINDOW_WITH="View New 0
Cascade 1
Tile Horizontal 1
Tile Vertical 1
Symbole anordnen 1"

# No VELK.EXE in the working folder: Test Compile, when it runs with a document, says so in a box.
start_editor "$WORK"

# --- the enable rules without a document; Compile too, for F5 below
open_menu f File "$FILE_WITHOUT"
open_menu w Window "$WINDOW_WITHOUT"
open_menu c Compile "Test Compile 0"

# --- the toolbar's Save acts while File's Save is disabled
click_button Neu
read_is '""' text "Script 1" || fail "the toolbar's New gave no document"
click_button Speichern
dialog=$(wait_window "Save As")
focus "$dialog"
keys Escape
wait_until 5 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" || fail "the Save As dialog did not close"
read_is "$FILE_WITHOUT" menu File || fail "File's entries changed without the menu opening"

# --- F5 after Compile was last opened without a document does nothing, also with one open.
# A key typed after F5 lands in the editor only if F5 opened no box in between.
focus "$MAIN_WIN"
keys F5
type_text "z"
read_is '"z"' text "Script 1" || fail "F5 stole the key typed after it"
[ -z "$(other_windows)" ] || fail "F5 ran Test Compile although Compile was last opened without a document"
keys BackSpace
read_is '""' text "Script 1" || fail "the editor did not take BackSpace"
# Opened again with a document: F5 reaches Test Compile, which reports the missing compiler.
open_menu c Compile "Test Compile 1"
keys F5
wait_until 10 bash -c "source $E2E_DIR/lib.sh; EDITOR_PID=$EDITOR_PID MAIN_WIN=$MAIN_WIN; [ -n \"\$(other_windows)\" ]" \
  || fail "F5 did not run Test Compile after Compile was opened with a document"
box=$(other_windows | head -n 1)
focus "$box"
keys Return
wait_until 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" || fail "the box did not close"

# --- the enable rules with a document
open_menu f File "$FILE_WITH"
open_menu w Window "$WINDOW_WITH"

# A menu opened by keyboard highlights its first entry; a letter that several entries share
# moves to the next of them, a letter of one entry alone chooses it.
# --- Toolbar twice: hidden with its check mark cleared, then shown with it set
read -r _ _ _ area_height < <("${READ[@]}" extents "layered pane" "")
focus "$MAIN_WIN"
keys alt+v Return
read_is 0 showing "tool bar" Toolbar || fail "Toolbar did not hide the toolbar"
read_is 0 checked Toolbar || fail "Toolbar did not clear its check mark"
read -r _ _ _ grown < <("${READ[@]}" extents "layered pane" "")
[ "$grown" -gt "$area_height" ] || fail "the document area did not take the toolbar's band ($grown, $area_height)"
keys alt+v Return
read_is 1 showing "tool bar" Toolbar || fail "Toolbar did not show the toolbar again"
read_is 1 checked Toolbar || fail "Toolbar did not set its check mark again"

# --- Cut in one document, Paste in another, through the real clipboard
focus "$MAIN_WIN"
type_text "xabcx"
keys Home Right shift+Right shift+Right shift+Right
read_is "4 1 3" caret "Script 1" || fail "'abc' is not selected"
keys alt+e c Return
read_is '"xx"' text "Script 1" || fail "Cut did not leave 'xx'"
read_is "1 1 0" caret "Script 1" || fail "Cut did not leave the caret at 1"
clipboard_is "abc"

click_button Neu
read_is '""' text "Script 2" || fail "the toolbar's New gave no second document"
type_text "12"
keys Left
keys alt+e p
read_is '"1abc2"' text "Script 2" || fail "Paste did not bring 'abc' into the second document"
read_is "4 4 0" caret "Script 2" || fail "the caret is not after the pasted text"

# Paste in front of a selection, from the toolbar
put_on_clipboard "Q"
keys ctrl+a
type_text "xabcx"
keys Home Right shift+Right shift+Right shift+Right
click_button "Einfügen"
read_is '"xQabcx"' text "Script 2" || fail "Paste of 'Q' did not give 'xQabcx'"
read_is "2 2 0" caret "Script 2" || fail "Paste of 'Q' did not leave the caret at 2 with nothing selected"

# Line breaks of the Linux clipboard become CR LF, two characters each; Copy gives back LF.
put_on_clipboard 'a\nb\r\nc'
keys ctrl+End
keys alt+e p
read_is '"xQabcxa\r\nb\r\nc"' text "Script 2" || fail "pasted line breaks did not become CR LF"
read_is "13 13 0" caret "Script 2" || fail "each pasted line break did not move the caret by two"
keys ctrl+a
keys alt+e Return
clipboard_is "$(printf 'xQabcxa\nb\nc')"
# The editor's own copy keys and the selection clipboard give the same text as Edit, Copy.
for copy_key in ctrl+c ctrl+Insert; do
  put_on_clipboard "other"
  focus "$MAIN_WIN"
  keys "$copy_key"
  clipboard_is "$(printf 'xQabcxa\nb\nc')"
done
wait_until 5 bash -c '[ "$(xclip -selection primary -o)" = "$0" ]' "$(printf 'xQabcxa\nb\nc')" \
  || fail "the selection clipboard holds '$(xclip -selection primary -o 2>&1)'"

# --- the two tilings
click_button Neu
read_is '""' text "Script 3" || fail "the toolbar's New gave no third document"
focus "$MAIN_WIN"
keys alt+w t Return
wait_until 5 windows_are bands || { "${READ[@]}" windows >&2; fail "Tile Horizontal did not give bands"; }
keys alt+w t t Return
wait_until 5 windows_are columns || { "${READ[@]}" windows >&2; fail "Tile Vertical did not give columns"; }

exit_editor
echo "menus and clipboard: ok"
