"""Keys pressed on the X display, as a keyboard does it (xdotool sends them through XTest to
the window that has the input focus)."""

import subprocess


class Keyboard:
    def __init__(self, window):
        self._window = str(window)
        # No window manager gives the window the focus on this display; a click would.
        subprocess.run(["xdotool", "windowfocus", "--sync", self._window], check=True,
                       timeout=10)

    def press(self, *keys):
        """Presses and releases each key in turn (X key names: Tab, shift+Tab, Return)."""
        subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True, timeout=30)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, timeout=30)
