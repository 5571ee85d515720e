#!/usr/bin/python3
"""Reads the editor's windows the way a screen reader does, through the accessibility bus.

Usage:
  a11y.py texts <window title>     every name and text shown in that window, one per line
  a11y.py press <window title> <button name>   presses the button through its action
  a11y.py extents <window title> <name>        "x y width height" of the first part with that name
  a11y.py text <window title>      the whole text of the window's first text box, as it stands
"""
import sys

import pyatspi


def windows(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None and window.name == title:
                yield window


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    try:
        children = list(node)
    except Exception:  # a part that went away while being read
        return
    for child in children:
        yield from walk(child, depth + 1)


def text_of(node):
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def texts(title):
    lines = []
    for window in windows(title):
        for node in walk(window):
            role = node.getRoleName()
            if node.name:
                lines.append(f"{role}: {node.name}")
            content = text_of(node)
            if content and content != node.name:
                lines.append(f"{role} text: {content}")
    return lines


def press(title, button):
    for window in windows(title):
        for node in walk(window):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name.replace("&", "") == button:
                node.queryAction().doAction(0)
                return True
    return False


def extents(title, name):
    for window in windows(title):
        for node in walk(window):
            if node.name == name:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                return f"{box.x} {box.y} {box.width} {box.height}"
    return None


def first_text(title):
    for window in windows(title):
        for node in walk(window):
            if node.getRole() == pyatspi.ROLE_TEXT:
                return text_of(node)
    return None


def main():
    command = sys.argv[1]
    if command == "texts":
        lines = texts(sys.argv[2])
        print("\n".join(lines))
        return 0 if lines else 1
    if command == "press":
        return 0 if press(sys.argv[2], sys.argv[3]) else 1
    if command == "text":
        found = first_text(sys.argv[2])
        if found is None:
            return 1
        sys.stdout.write(found)
        return 0
    if command == "extents":
        found = extents(sys.argv[2], sys.argv[3])
        if found:
            print(found)
        return 0 if found else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
