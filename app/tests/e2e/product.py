"""The whole product for one journey: the stand-in backend, the tunnel service's console host
with the stand-in tunnel, and user profiles in which the real app runs, each on a session
bus of its own but all on the accessibility bus of the test's session, where the journey
reads them. stop() ends everything started."""

import os
import shutil
import tempfile

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from app_profile import AppProfile  # noqa: E402
from backend import Backend  # noqa: E402
from process_group import RUN_MARKER, end_marked  # noqa: E402
from tunnel_service import TunnelService  # noqa: E402


class Tools:
    """The executables under test, named by the CTest environment."""

    def __init__(self):
        self.app = os.environ["ZEMORA_APP"]
        self.service = os.environ["ZEMORA_SERVICE"]
        self.backend = os.environ["ZEMORA_DEVBACKEND"]
        self.with_keyring = os.environ["ZEMORA_WITH_KEYRING"]


def accessibility_bus():
    """The address of the session's AT-SPI bus; asking for it starts the bus (D-Bus
    activation of at-spi-bus-launcher)."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE,
                              10000, None)
    return reply.unpack()[0]


class Product:
    def __init__(self):
        self.tools = Tools()
        self.folder = tempfile.mkdtemp(prefix="zemora-e2e-")
        # The service runs the tunnel program as a user of its own, which passes through this
        # folder to its configuration in the state folder (without listing it).
        os.chmod(self.folder, 0o711)
        self.env = dict(os.environ, **{RUN_MARKER: self.folder})
        self.backend = None
        self.service = None
        try:
            self.accessibility_bus = accessibility_bus()
            self.backend = Backend(self.tools.backend, self.folder, self.env)
            self.service = TunnelService(self.tools.service, self.folder, self.env)
        except Exception:
            self.stop()
            raise

    def profile(self, name):
        """A fresh profile: its own keyring, settings and temporary folder; English."""
        env = dict(self.env,
                   ZEMORA_BFF_BASE_URL=self.backend.url,
                   ZEMORA_IP_ECHO_URL=self.backend.url + "/ip",
                   ZEMORA_PIPE=self.service.pipe,
                   LANG="en_US.UTF-8", LANGUAGE="en_US")
        env.pop("LC_ALL", None)
        env.pop("LC_MESSAGES", None)
        return AppProfile(f"{self.folder}/{name}", self.tools, self.accessibility_bus, env)

    def logs(self):
        """Every log of the run, for a failure's report."""
        parts = []
        for root, _, files in os.walk(self.folder):
            for name in sorted(files):
                if name.endswith(".log"):
                    with open(os.path.join(root, name), errors="replace") as log:
                        text = log.read()
                    parts.append(f"--- {os.path.relpath(os.path.join(root, name), self.folder)}"
                                 f"\n{text[-4000:]}")
        return "\n".join(parts)

    def stop(self):
        if self.service:
            self.service.stop()
        if self.backend:
            self.backend.stop()
        left = end_marked(self.folder)
        shutil.rmtree(self.folder, ignore_errors=True)
        if left:
            raise AssertionError(f"processes outlived the journey: {left}")
