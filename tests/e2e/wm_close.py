#!/usr/bin/python3
"""Asks a window to close as a window manager does (its close box): WM_DELETE_WINDOW.

Usage: wm_close.py <window id>
"""
import sys

from Xlib import X, display
from Xlib.protocol import event


def main():
    screen_display = display.Display()
    window = screen_display.create_resource_object("window", int(sys.argv[1], 0))
    protocols = screen_display.intern_atom("WM_PROTOCOLS")
    delete = screen_display.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    # A round trip, not flush(): python-xlib's flush only writes what the socket takes at once
    # and returns, and the process then ends with the request unsent. On a busy machine that
    # lost about half of the close requests; the server answers the round trip only after it
    # has delivered the message.
    screen_display.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
