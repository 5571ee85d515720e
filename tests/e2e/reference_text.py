#!/usr/bin/python3
# Reads the text of the scripting events window the way a screen reader does, through AT-SPI,
# and prints its line count and its size with every line break counted as CR LF.
# Usage: reference_text.py <window title>
import sys

import pyatspi


def find(accessible, wanted, depth=0):
    if accessible is None or depth > 8:
        return None
    if wanted(accessible):
        return accessible
    for index in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(index), wanted, depth + 1)
        if found is not None:
            return found
    return None


def reference_text(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None:
            continue
        # The program's top-level windows are the application's children.
        windows = [application.getChildAtIndex(i) for i in range(application.childCount)]
        window = next((w for w in windows if w is not None and w.name == title), None)
        if window is None:
            continue
        box = find(window, lambda a: a.getRole() == pyatspi.ROLE_TEXT)
        if box is None:
            continue
        text = box.queryText()
        return text.getText(0, text.characterCount)
    return None


try:
    text = reference_text(sys.argv[1])
except Exception as error:
    print(error, file=sys.stderr)
    text = None
if text is None:
    print("no text found", file=sys.stderr)
    sys.exit(1)
line_breaks = text.count("\n")
print(line_breaks, len(text) + line_breaks)
