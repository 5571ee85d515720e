#!/usr/bin/python3
"""Reads the editor as a screen reader does, through AT-SPI.

Usage: read_accessible.py <command> [arguments]
  menu <caption>            each entry of a top-level menu: "caption enabled", 1 or 0
  checked <caption>         whether a menu entry is checked, 1 or 0
  showing <role> <name>     whether the widget shows, 1 or 0 (e.g. "tool bar" "Toolbar")
  extents <role> <name>     the widget's screen rectangle: "x y width height"
  text <window caption>     the editor text of a document window, as a JSON string
  caret <window caption>    the caret offset and the selection: "caret start length"
  windows                   each document window: "caption x y width height"
Waits up to ten seconds for the program to appear on the accessibility bus.
"""
import json
import sys
import time

import pyatspi

APP = "VELKIDE"


def application():
    deadline = time.time() + 10
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APP:
                return app
        time.sleep(0.2)
    sys.exit("the program is not on the accessibility bus")


def descendants(node, depth=0):
    if depth > 14:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(role, name, root=None):
    for node in descendants(root or application()):
        if node.getRoleName() == role and node.name == name:
            return node
    sys.exit(f"no {role} named {name!r}")


def has(node, state):
    return node.getState().contains(state)


def flag(value):
    return "1" if value else "0"


def main_frame():
    return find("frame", "VELK IDE by Ulmoth")


def document_windows():
    for node in descendants(main_frame()):
        if node.getRoleName() == "frame" and node.name:
            yield node


def editor(caption):
    for window in document_windows():
        if window.name == caption:
            for node in descendants(window):
                if node.getRoleName() == "text":
                    return node.queryText()
    sys.exit(f"no document window {caption!r}")


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return f"{box.x} {box.y} {box.width} {box.height}"


def main(command, *args):
    if command == "menu":
        popup = find("menu item", args[0]).getChildAtIndex(0)
        for entry in descendants(popup):
            if entry.getRoleName() == "menu item":
                print(entry.name, flag(has(entry, pyatspi.STATE_ENABLED)))
    elif command == "checked":
        print(flag(has(find("menu item", args[0]), pyatspi.STATE_CHECKED)))
    elif command == "showing":
        print(flag(has(find(args[0], args[1]), pyatspi.STATE_SHOWING)))
    elif command == "extents":
        print(extents(find(args[0], args[1])))
    elif command == "text":
        text = editor(args[0])
        print(json.dumps(text.getText(0, -1)))
    elif command == "caret":
        text = editor(args[0])
        start, length = text.caretOffset, 0
        if text.getNSelections() > 0:
            first, last = text.getSelection(0)
            start, length = first, last - first
        print(text.caretOffset, start, length)
    elif command == "windows":
        for window in document_windows():
            print(window.name, extents(window))
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(*sys.argv[1:])
