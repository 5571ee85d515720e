#!/usr/bin/python3
"""Reads the editor's windows the way a screen reader does, through AT-SPI.

Usage: accessible_tree.py <pid> <command> [arguments]
  windows                 the names of the program's top-level windows, one a line
  controls <window>       "role|name" of every control in the window, in tree order
  extents <window> <role> <index>
                          "x y width height" on the screen of the index-th control of that role
  selection <document>    "start end" of the selection in the editor of the document window
                          of that caption (start = end: the caret, nothing selected)
Exits with 1 when the window or control is not there.
"""
import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(accessible):
    yield accessible
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def window(app, title):
    for index in range(app.childCount):
        child = app.getChildAtIndex(index)
        if child is not None and child.name == title:
            return child
    return None


def main():
    pid, command, arguments = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    app = application(pid)
    if app is None:
        return 1
    if command == "windows":
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None:
                print(child.name)
        return 0
    if command == "controls":
        top = window(app, arguments[0])
        if top is None:
            return 1
        for accessible in walk(top):
            if accessible is not top:
                print(f"{accessible.getRoleName()}|{accessible.name}")
        return 0
    if command == "extents":
        top = window(app, arguments[0])
        if top is None:
            return 1
        found = [a for a in walk(top) if a.getRoleName() == arguments[1]]
        index = int(arguments[2])
        if index >= len(found):
            return 1
        box = found[index].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
        return 0
    if command == "selection":
        document = next((a for a in walk(app) if a.name == arguments[0]), None)
        if document is None:
            return 1
        for accessible in walk(document):
            if accessible.getRoleName() == "text":
                text = accessible.queryText()
                if text.getNSelections() > 0:
                    start, end = text.getSelection(0)
                    if start != end:
                        print(start, end)
                        return 0
                print(text.caretOffset, text.caretOffset)
                return 0
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main())
