"""Runs a program on a session bus of its own (a user profile's, with that profile's keyring)
yet on the accessibility bus of the test's session, where the test reads the app's tree.

On a desktop the session's org.a11y.Bus service tells every program where the accessibility
bus is. This answers the same on the profile's bus (the address of the test's accessibility
bus, the screen reader on), then runs the program, passes a request to stop on to it, and
ends with its exit status.

    a11y_bus_bridge.py ADDRESS PROGRAM [ARGUMENT...]
"""

import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="read"/>
    <property name="ScreenReaderEnabled" type="b" access="read"/>
  </interface>
</node>
"""
_NAME_FLAG_DO_NOT_QUEUE = 4
_NAME_PRIMARY_OWNER = 1


def main(address, program):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACES)

    def answer_address(connection, sender, path, interface, method, parameters, invocation):
        invocation.return_value(GLib.Variant("(s)", (address,)))

    def answer_status(connection, sender, path, interface, name):
        return GLib.Variant("b", True)

    bus.register_object("/org/a11y/bus", node.lookup_interface("org.a11y.Bus"),
                        answer_address, None, None)
    bus.register_object("/org/a11y/bus", node.lookup_interface("org.a11y.Status"),
                        None, answer_status, None)
    owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "RequestName",
                          GLib.Variant("(su)", ("org.a11y.Bus", _NAME_FLAG_DO_NOT_QUEUE)),
                          GLib.VariantType.new("(u)"), Gio.DBusCallFlags.NONE, 10000, None)
    if owned.unpack()[0] != _NAME_PRIMARY_OWNER:
        sys.exit("a11y_bus_bridge: org.a11y.Bus is taken on this session bus")

    child = Gio.Subprocess.new(program, Gio.SubprocessFlags.NONE)
    loop = GLib.MainLoop()
    status = [1]

    def ended(process, result):
        process.wait_finish(result)
        status[0] = (process.get_exit_status() if process.get_if_exited()
                     else 128 + process.get_term_sig())
        loop.quit()

    def stop():
        child.send_signal(signal.SIGTERM)
        return GLib.SOURCE_CONTINUE

    child.wait_async(None, ended)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
    loop.run()
    return status[0]


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
