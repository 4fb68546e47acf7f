"""One user's profile on this machine: a keyring (the Secret Service that keeps the session
and the choices), settings and temporary folders that outlive a run of the app, so that the
app can be quit and started again in it. Each start runs the real executable on a session
bus of its own with the profile's keyring, as scripts/demo starts it, and on the test's
accessibility bus (a11y_bus_bridge.py)."""

import os
import signal
import subprocess
import sys
import time

from accessible_app import AccessibleApp, application_of
from process_group import ProcessGroup
from x_display import XDisplay

BRIDGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "a11y_bus_bridge.py")


class AppProfile:
    def __init__(self, folder, tools, accessibility_bus, env):
        self.folder = folder
        self._tools = tools
        self._accessibility_bus = accessibility_bus
        self._env = dict(env)
        for sub in ("keyring", "config", "cache", "tmp"):
            os.makedirs(f"{folder}/{sub}", exist_ok=True)
        self._starts = 0

    def start(self, extra_env=None):
        self._starts += 1
        env = dict(self._env,
                   ZEMORA_KEYRING_HOME=f"{self.folder}/keyring",
                   XDG_CONFIG_HOME=f"{self.folder}/config",
                   XDG_CACHE_HOME=f"{self.folder}/cache",
                   TMPDIR=f"{self.folder}/tmp",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   **(extra_env or {}))
        process = ProcessGroup(
            ["dbus-run-session", "--", self._tools.with_keyring, sys.executable, BRIDGE,
             self._accessibility_bus, self._tools.app], env,
            f"{self.folder}/app-{self._starts}.log")
        return RunningApp(process)


class RunningApp:
    def __init__(self, process):
        self._process = process
        deadline = time.monotonic() + 15
        self.pid = None
        while self.pid is None and time.monotonic() < deadline and process.running():
            self.pid = process.descendant("zemora")
            time.sleep(0.05)
        if self.pid is None:
            raise RuntimeError("the app did not start:\n" + process.log())
        self.tree = AccessibleApp(application_of(self.pid, timeout=15))

    def window(self):
        """The X id of the app's visible window."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                               capture_output=True, text=True).stdout.split()
        if not found:
            raise AssertionError("the app has no visible window")
        return int(found[0])

    def close(self):
        """Closes the window as a user does with the window's close button."""
        display = XDisplay()
        try:
            display.ask_to_close(self.window())
        finally:
            display.close()

    def kill(self):
        """Ends the app at once, as a crash or a killed session would, with no chance to
        bring its tunnel down."""
        os.kill(self.pid, signal.SIGKILL)

    def wait_exit(self, timeout):
        """The app's exit status, or None while it still runs after `timeout`."""
        return self._process.wait(timeout)

    def running(self):
        return self._process.running()

    def stop(self):
        self._process.stop()

    def log(self):
        return self._process.log()
