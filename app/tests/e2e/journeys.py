"""What a user does with the product, end to end: the real app, the tunnel service with the
stand-in tunnel and the stand-in backend, driven through the app's accessibility tree (and,
in one journey, the keyboard alone). Each journey starts the product afresh and ends all of
it; none depends on another."""

import os
import re
import shutil
import sys
import unittest

from accessible_app import Atspi
from keyboard import Keyboard
from product import Product

GROUPED_NUMBER = re.compile(r"\d{4} \d{4} \d{4} \d{4}")
EXIT_IP = "203.0.113.7"  # what the stand-in's IP-echo answers
# Waits that include a request to the backend or a connection's 1.2 s check.
SLOW = 20


def grouped(number):
    return " ".join(number[start:start + 4] for start in range(0, len(number), 4))


class Journeys(unittest.TestCase):
    def setUp(self):
        self.product = Product()
        self.addCleanup(self._stop_product)
        self.profile = self.product.profile("first")

    def _failed(self):
        result = self._outcome.result
        return any(test is self for test, _ in result.failures + result.errors)

    def _stop_product(self):
        if self._failed():
            keep = os.environ.get("ZEMORA_E2E_KEEP", "")
            if keep:
                shutil.copytree(self.product.folder, f"{keep}/{self.id()}", dirs_exist_ok=True)
            print(self.product.logs(), file=sys.stderr)
        self.product.stop()

    def start(self, profile=None):
        app = (profile or self.profile).start()
        self.addCleanup(app.stop)
        return app

    # Steps shared by the journeys -----------------------------------------------------------

    def create_account(self, app):
        """Welcome → "Create new account" → the number screen; the number as shown."""
        tree = app.tree
        tree.wait_screen("Zemora VPN", timeout=SLOW)
        # Every text the user reads is in the tree, not only the controls.
        tree.wait_text("Connect. Simple and secure.")
        tree.button("Create new account")
        tree.wait_screen("Your account number", timeout=SLOW)
        number = tree.wait_text(lambda text: GROUPED_NUMBER.fullmatch(text) is not None)
        tree.wait_text(lambda text: text.startswith("It's your only key"))
        self.assertIn("I saved it", [node.name for node in tree.nodes()
                                     if node.role == "push button"])
        return number.replace(" ", "")

    def redeem_prepaid_code(self, app):
        """The home screen of an account without time → a prepaid code → the connect view."""
        tree = app.tree
        tree.wait_text("Your account isn't active", timeout=SLOW)
        tree.button("Redeem code")
        self.type_into(app, tree.find("text", "XXXX-XXXX-XXXX-XXXX"),
                       self.product.backend.prepaid_code())
        tree.button("Redeem")
        tree.wait_text(lambda text: text.endswith("added to your account"), timeout=SLOW)
        tree.find("push button", "connect", timeout=SLOW)

    def signed_up(self, paid=True):
        """A new account in the first profile, on the main shell; able to connect if paid."""
        app = self.start()
        number = self.create_account(app)
        app.tree.button("I saved it")
        app.tree.wait_screen("Home", timeout=SLOW)
        if paid:
            self.redeem_prepaid_code(app)
        return app, number

    def type_into(self, app, field, text):
        """Focuses the field through its accessible side and types as a keyboard does."""
        field.focus()
        app.tree.wait_for(lambda _: field.accessible.get_state_set().contains(
            Atspi.StateType.FOCUSED), f"{field} focused")
        Keyboard(app.window()).type(text)
        app.tree.wait_for(lambda _: field.text().replace(" ", "").replace("-", "")
                          == text.replace(" ", "").replace("-", ""),
                          f"{field} reads {text!r}")

    def assert_rows(self, tree, titles_in_order):
        """Rows read by their titles, in this order, and every row on screen takes the
        keyboard focus."""
        rows = [node for node in tree.nodes() if node.role == "list item"]
        titles = [row.name for row in rows]
        self.assertIn(titles_in_order[0], titles)
        start = titles.index(titles_in_order[0])
        self.assertEqual(titles[start:start + len(titles_in_order)], titles_in_order, titles)
        self.assertEqual([row.name for row in rows if not row.focusable], [],
                         "rows that Tab does not reach")

    def status(self, app, stage, timeout=SLOW):
        """Waits for the status pill (which shows the stage in capitals) to read `stage`."""
        app.tree.wait_text(lambda text: text.casefold() == stage.casefold(), timeout)

    def connect(self, app):
        app.tree.button("connect")
        self.status(app, "Connected")
        app.tree.wait_text(f"Exit IP: {EXIT_IP}")

    # The journeys ---------------------------------------------------------------------------

    def test_create_account_and_connect(self):
        app, number = self.signed_up(paid=False)
        self.assertRegex(number, r"^\d{16}$")
        self.redeem_prepaid_code(app)

        # The backend and the exit address answer slowly this once, so that each stage lasts
        # long enough to be read from the tree however busy the machine is.
        self.product.backend.delay_next("GET", "/api/subscription", 2000)
        self.product.backend.delay_next("GET", "/ip", 2000)
        app.tree.button("connect")
        self.status(app, "Connecting…")
        self.status(app, "Verifying connection…")
        self.status(app, "Connected")
        app.tree.wait_text(f"Exit IP: {EXIT_IP}")
        self.assertEqual(len(self.product.service.tunnels()), 1, "one tunnel program runs")

        app.tree.button("disconnect")
        self.status(app, "Disconnected")
        app.tree.absent("label", f"Exit IP: {EXIT_IP}")
        app.tree.wait_for(lambda _: not self.product.service.tunnels(), "the tunnel stopped")

    def test_tunnel_dies_and_connects_again(self):
        app, _ = self.signed_up()
        self.product.backend.steer_tunnel(
            {"lines": 2, "line": "lost the way to the node", "numbered": True,
             "stream": "stderr"})
        self.connect(app)

        self.assertEqual(self.product.service.kill_tunnel(), 1)
        # The app looks at the tunnel every 5 s.
        self.status(app, "Connection error", timeout=SLOW)
        message = app.tree.wait_text("The tunnel stopped unexpectedly. Connect again to retry.")
        # Below it, for support, the service's words with the program's last output lines, in
        # order (the program's other stream may come between them).
        detail = app.tree.wait_text(lambda text: text.startswith(
            "Details for support:\nthe tunnel stopped\n"))
        lines = detail.split("\n")
        self.assertIn("lost the way to the node 1", lines)
        self.assertIn("lost the way to the node 2", lines)
        self.assertLess(lines.index("lost the way to the node 1"),
                        lines.index("lost the way to the node 2"))

        self.connect(app)
        self.assertEqual(len(self.product.service.tunnels()), 1)
        app.tree.absent("alert", message)
        app.tree.wait_for(lambda _: detail not in app.tree.texts(), "the old detail gone")

    def test_restart_keeps_session_and_choices(self):
        app, number = self.signed_up()
        tree = app.tree
        tree.tab("Servers")
        tree.wait_screen("Servers")
        server = tree.find("list item", "Amsterdam", timeout=SLOW)
        self.assert_rows(tree, ["Automatic", "Frankfurt", "Amsterdam"])
        server.press()
        tree.wait_for(lambda _: server.accessible.get_state_set().contains(
            Atspi.StateType.CHECKED), "Amsterdam chosen")
        tree.tab("Home")
        tree.wait_text(lambda text: text.startswith("Server:") and "Amsterdam" in text)
        tree.press("check box", "Block ads")
        tree.wait_for(lambda nodes: any(node.role == "check box" and node.name == "Block ads"
                                        and node.checked for node in nodes), "ads blocked")
        tree.tab("Account")
        tree.press("list item", lambda name: name.startswith("Language"))
        tree.find("list item", "Español")
        self.assert_rows(tree, ["System default", "Español", "English"])
        tree.press("list item", "Español")
        tree.wait_screen("Cuenta")

        app.close()
        self.assertEqual(app.wait_exit(SLOW), 0, app.log())

        again = self.start()
        tree = again.tree
        tree.wait_screen("Inicio", timeout=SLOW)
        tree.wait_text(lambda text: text.startswith("Servidor:") and "Amsterdam" in text)
        tree.find("check box", "Bloquear anuncios")
        self.assertTrue(tree.find("check box", "Bloquear anuncios").checked)
        # The restored choices are what the next connection asks for.
        tree.button("conectar")
        self.status(again, "Conectado")
        asked = self.product.backend.requests("/api/subscription")[-1]["query"]
        self.assertEqual(asked.get("adblock"), "1")
        self.assertEqual(asked.get("location"), "nl-ams")
        # Signed in as the same account.
        tree.tab("Cuenta")
        tree.button("Mostrar número")
        tree.wait_text(grouped(number))

    def test_close_while_connected_stops_the_tunnel(self):
        # No tray on this display: closing the window is quitting, so the tunnel goes first.
        app, _ = self.signed_up()
        self.connect(app)
        self.assertEqual(len(self.product.service.tunnels()), 1)

        app.close()
        self.assertEqual(app.wait_exit(SLOW), 0, app.log())
        self.assertEqual(self.product.service.tunnels(), [], "no tunnel outlives the app")

        again = self.start()
        tree = again.tree
        tree.wait_screen("Home", timeout=SLOW)
        self.status(again, "Disconnected")
        tree.find("push button", "connect")
        self.assertEqual(self.product.service.tunnels(), [])

    def test_running_tunnel_is_adopted_at_start(self):
        app, _ = self.signed_up()
        self.connect(app)
        # The app ends without a word, leaving the service running the tunnel.
        app.kill()
        self.assertIsNotNone(app.wait_exit(SLOW))
        self.assertEqual(len(self.product.service.tunnels()), 1)
        probes = len(self.product.backend.requests("/ip"))

        again = self.start()
        tree = again.tree
        tree.wait_screen("Home", timeout=SLOW)
        # Verified from outside as a connection is, then shown as it is.
        self.status(again, "Connected")
        tree.wait_text(f"Exit IP: {EXIT_IP}")
        self.assertGreater(len(self.product.backend.requests("/ip")), probes)
        self.assertEqual(len(self.product.backend.requests("/api/subscription")), 1,
                         "adopting asks the backend for nothing")

        tree.button("disconnect")
        self.status(again, "Disconnected")
        tree.wait_for(lambda _: not self.product.service.tunnels(), "the tunnel stopped")

    def test_sign_out_and_back_in_by_number(self):
        app, number = self.signed_up(paid=False)
        tree = app.tree
        tree.tab("Account")
        # The last control of a long screen: the screen follows the focus to it.
        tree.reach("push button", "Sign out").press()
        tree.find("dialog", "Sign out?")
        tree.wait_text(lambda text: text.startswith("This device will forget"))
        buttons = [node for node in tree.nodes() if node.role == "push button"
                   and node.name in ("Cancel", "Sign out")]
        # The dialog's own button, after "Cancel".
        self.assertEqual([node.name for node in buttons][-2:], ["Cancel", "Sign out"])
        buttons[-1].press()
        tree.wait_screen("Zemora VPN", timeout=SLOW)
        tree.find("push button", "Create new account")

        tree.button("I already have an account")
        tree.wait_screen("Enter your account number")
        self.type_into(app, tree.find("text", lambda name: True,
                                      screen="Enter your account number"), number)
        tree.button("Sign in")
        tree.wait_screen("Home", timeout=SLOW)

    def test_update_downloads_installs_and_exits(self):
        marker = f"{self.product.folder}/installer-ran"
        installer = (f"#!/bin/sh\necho \"$@\" > {marker}\nexit 0\n"
                     # Padding after the exit, so that the download has something to show.
                     + "#" * (900 * 1024) + "\n")
        self.product.backend.publish_update(version="9.9.99", build=99, platform="linux",
                                            content=installer, downloadMs=2500)
        app, _ = self.signed_up(paid=False)
        tree = app.tree
        tree.wait_text("Update available", timeout=SLOW)
        tree.wait_text("Version 9.9.99 is ready to install.")
        tree.button("Update")
        percent = tree.wait_text(lambda text: re.fullmatch(r"Downloading… ([1-9]|[1-9]\d)%",
                                                           text) is not None)
        amounts = tree.wait_text(lambda text: re.fullmatch(r"\d\.\d / 0\.9 MB", text)
                                 is not None)
        self.assertTrue(percent and amounts)
        # The digest matched (a mismatch would fail the card), the installer ran, and the app
        # ended itself with status 0.
        self.assertEqual(app.wait_exit(SLOW), 0, app.log())
        with open(marker) as ran:
            self.assertEqual(ran.read().split(), ["/SILENT", "/NORESTART", "/RELAUNCH=1"])

    def test_recovery_by_email_on_a_fresh_profile(self):
        address = "e2e.user@example.com"
        app, number = self.signed_up(paid=False)
        tree = app.tree
        tree.tab("Account")
        tree.press("list item", lambda name: name.startswith("Recovery email"))
        tree.wait_screen("Recovery email")
        self.type_into(app, tree.find("text", lambda name: True, screen="Recovery email"),
                       address)
        tree.button("Continue")
        tree.wait_text(f"We sent a 6-digit code to {address}.", timeout=SLOW)
        self.type_into(app, tree.find("text", "6-digit code"),
                       self.product.backend.email_code(address))
        tree.button("Verify")
        tree.wait_text("Recovery email linked", timeout=SLOW)
        app.stop()

        second = self.start(self.product.profile("second"))
        tree = second.tree
        tree.wait_screen("Zemora VPN", timeout=SLOW)
        tree.button("I already have an account")
        tree.wait_screen("Enter your account number")
        tree.button("Lost your number?")
        tree.wait_screen("Recover your number")
        self.type_into(second, tree.find("text", lambda name: True,
                                         screen="Recover your number"), address)
        tree.button("Continue")
        tree.wait_screen("Check your email", timeout=SLOW)
        self.type_into(second, tree.find("text", "6-digit code"),
                       self.product.backend.email_code(address))
        tree.button("Verify")
        tree.wait_screen("Your account number", timeout=SLOW)
        shown = tree.wait_text(lambda text: GROUPED_NUMBER.fullmatch(text) is not None)
        self.assertEqual(shown.replace(" ", ""), number)

    def test_first_run_by_keyboard_alone(self):
        app = self.start()
        tree = app.tree
        tree.wait_screen("Zemora VPN", timeout=SLOW)
        keys = Keyboard(app.window())

        def tab_to(role, name):
            for _ in range(30):
                now = tree.focused()
                if now is not None and now.role == role and now.name == name:
                    return
                keys.press("Tab")
            self.fail(f"Tab never reached {role} {name!r}; focused: {tree.focused()}")

        tree.wait_for(lambda _: (tree.focused() or None) and tree.focused().name
                      == "Create new account", "the main action focused")
        keys.press("Return")
        tree.wait_screen("Your account number", timeout=SLOW)
        tab_to("push button", "I saved it")
        keys.press("space")
        tree.wait_screen("Home", timeout=SLOW)

        tree.wait_text("Your account isn't active", timeout=SLOW)
        tab_to("push button", "Redeem code")
        keys.press("space")
        tree.wait_text("Redeem prepaid code")
        # The sheet gives its field the focus; Escape closes it, Space opens it again. Escape
        # goes to whatever holds the focus, so it waits for the field to have it.
        tree.wait_for(lambda _: tree.focused() and tree.focused().role == "text",
                      "the code field focused")
        keys.press("Escape")
        tree.absent("text", "XXXX-XXXX-XXXX-XXXX")
        tab_to("push button", "Redeem code")
        keys.press("space")
        tree.wait_for(lambda _: tree.focused() and tree.focused().role == "text",
                      "the code field focused")
        keys.type(self.product.backend.prepaid_code())
        keys.press("Return")
        tree.wait_text(lambda text: text.endswith("added to your account"), timeout=SLOW)

        tab_to("push button", "connect")
        keys.press("space")
        self.status(app, "Connected")
        tab_to("push button", "disconnect")
        keys.press("Return")
        self.status(app, "Disconnected")


if __name__ == "__main__":
    unittest.main()
