#!/usr/bin/env bash
# A dark desktop colour scheme (a KDE one, which Qt reads from kdeglobals): the editor follows it
# with light text on dark paper until F5; after the run and its message box the paper is white
# and the text on it dark.
source "$E2E_DIR/lib.sh"

mkdir -p "$XDG_CONFIG_HOME"
cat >"$XDG_CONFIG_HOME/kdeglobals" <<'EOF'
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
EOF
export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5

# A compiler whose message names no line, so nothing is selected and only text and paper show.
ws="$WORK/dark"
mkdir -p "$ws"
printf '#!/bin/sh\nprintf "Syntax error\\r\\n" > "$4"\n' >"$ws/VELK.EXE"
chmod +x "$ws/VELK.EXE"
: >"$ws/VELK.INC"

# painted <x> <y> <width> <height>: "paper text gap" of a part of the screen: its commonest colour
# (the paper), the commonest after it (the solid strokes of the letters; their smoothed edges and
# a caret are fewer), and how far apart their lightness lies (0 to 255).
painted() {
  import -window root -crop "$3x$4+$1+$2" -depth 8 txt:- 2>/dev/null | awk '
    function byte(hex, at) {
      return (index("0123456789ABCDEF", substr(hex, at, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(hex, at + 1, 1)) - 1
    }
    function lightness(hex,   r, g, b, hi, lo) {
      r = byte(hex, 1); g = byte(hex, 3); b = byte(hex, 5)
      hi = r > g ? (r > b ? r : b) : (g > b ? g : b); lo = r < g ? (r < b ? r : b) : (g < b ? g : b)
      return int((hi + lo) / 2)
    }
    NR > 1 && match($0, /#[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]/) { count[substr($0, RSTART + 1, 6)]++ }
    END {
      for (c in count) if (count[c] > most) { most = count[c]; paper = c }
      for (c in count) if (c != paper && count[c] > next_most) { next_most = count[c]; text = c }
      gap = lightness(paper) - lightness(text)
      print paper, text, (gap < 0 ? -gap : gap), lightness(paper), lightness(text)
    }'
}

# The part of the editor that holds the typed lines, clear of its border and scroll bar.
text_area() {
  local x y width height
  read -r x y width height < <(a11y extents text "Script text") || return 1
  echo $((x + 4)) $((y + 4)) $((width / 2)) $((height / 3))
}

use_accessibility
start_editor "$ws"
keys alt+f n
wait_until 10 a11y extents text "Script text" || fail "no document window"
type_text "Sub Joingame(Index)"
keys Return
type_text "    SendMessage Index, WELCOME"
keys Return
type_text "End Sub"
wait_until 10 bash -c "source $E2E_DIR/lib.sh; a11y text 'Script 1' | grep -q 'End Sub'" || fail "the typed text is not in the editor"

read -r ax ay aw ah < <(text_area) || fail "the editor cannot be found through the accessibility bus"
read -r paper text gap paper_lightness text_lightness < <(painted "$ax" "$ay" "$aw" "$ah")
[ "$paper_lightness" -lt 64 ] && [ "$gap" -gt 128 ] \
  || fail "before F5 the editor does not follow the dark scheme: text $text on paper $paper"

keys F5
wait_box_text >/dev/null
focus "$(other_windows | head -n 1)"
keys Return
wait_box_closed

read -r paper text gap paper_lightness text_lightness < <(painted "$ax" "$ay" "$aw" "$ah")
[ "$paper" = FFFFFF ] || fail "after F5 the paper is $paper, not white"
[ "$text_lightness" -lt 64 ] && [ "$gap" -gt 128 ] || fail "after F5 the text $text does not read on the paper $paper"
exit_editor
echo "dark scheme: ok"
