"""The test's X display, reached through Xlib: what a window manager does when the user
clicks a window's close button, which no Debian command does (xdotool only destroys the
window)."""

import ctypes
import ctypes.util
import os

_xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

_CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    # Xlib's XEvent is 24 longs whatever the kind.
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class XDisplay:
    def __init__(self, name=None):
        name = name or os.environ.get("DISPLAY", "")
        self._display = _xlib.XOpenDisplay(name.encode())
        if not self._display:
            raise RuntimeError(f"cannot open the X display {name!r}")

    def close(self):
        if self._display:
            _xlib.XCloseDisplay(self._display)
            self._display = None

    def _atom(self, name):
        return _xlib.XInternAtom(self._display, name.encode(), 0)

    def ask_to_close(self, window):
        """What a window manager sends when the user clicks the window's close button."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self._atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        _xlib.XSendEvent(self._display, window, 0, 0, ctypes.byref(event))
        _xlib.XFlush(self._display)
