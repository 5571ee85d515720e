#!/usr/bin/python3
"""Reads the running editor the way a screen reader does, through AT-SPI.

  atspi_read.py bus         starts the accessibility bus; run it before the editor starts, so
                            that the editor finds the bus and joins it
  atspi_read.py selection   the selected text of the editor of the active script
  atspi_read.py boxes       the texts of the program's open message boxes, one a line

Exits with 1 when the editor is not (yet) on the accessibility bus.
"""
import sys

import pyatspi


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == "VELKIDE":
            return app
    sys.exit(1)


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def selection(app):
    editors = [n for n in descendants(app) if n.name == "Script text"]
    if not editors:
        sys.exit(1)
    focused = [e for e in editors if e.getState().contains(pyatspi.STATE_FOCUSED)]
    text = (focused or editors)[0].queryText()
    if text.getNSelections() == 0:
        return ""
    start, end = text.getSelection(0)
    return text.getText(start, end)


def boxes(app):
    lines = []
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        # Message boxes are alerts; the main window and the wait window are not.
        if window is None or window.getRole() != pyatspi.ROLE_ALERT:
            continue
        if not window.getState().contains(pyatspi.STATE_SHOWING):
            continue
        for node in descendants(window):
            if node.getRole() == pyatspi.ROLE_LABEL and node.name:
                lines.append(node.name)
    return "\n".join(lines)


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "bus":
        pyatspi.Registry.getDesktop(0)
        return
    app = application()
    if what == "selection":
        print(selection(app))
    elif what == "boxes":
        print(boxes(app))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
