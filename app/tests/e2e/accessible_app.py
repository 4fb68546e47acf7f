"""The app as a screen reader or an automation tool reaches it: its accessible tree on the
display's AT-SPI bus. Controls are found by role and name, pressed with their accessible
action, and texts are read from the tree. Every wait polls the tree up to a time limit."""

import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DEFAULT_WAIT = 10.0


class NotFound(AssertionError):
    pass


class Node:
    """One object of the tree, read once (role, name, states) when the tree is walked."""

    def __init__(self, accessible, depth):
        self.accessible = accessible
        self.depth = depth
        self.role = accessible.get_role_name()
        self.name = accessible.get_name() or ""
        states = accessible.get_state_set()
        self.focused = states.contains(Atspi.StateType.FOCUSED)
        self.enabled = states.contains(Atspi.StateType.ENABLED)
        self.checked = states.contains(Atspi.StateType.CHECKED)
        self.focusable = states.contains(Atspi.StateType.FOCUSABLE)
        self.children = accessible.get_child_count()

    def __repr__(self):
        return f"{self.role} {self.name!r}"

    def press(self):
        """Runs the control's Press action (the default action of a screen reader)."""
        with warnings.catch_warnings():
            # Deprecated, but its successor (get_name) is missing from Debian 12's binding.
            warnings.simplefilter("ignore", DeprecationWarning)
            actions = [self.accessible.get_action_name(index)
                       for index in range(self.accessible.get_n_actions())]
        if "Press" not in actions:
            raise AssertionError(f"{self} has no Press action, only {actions}")
        self.accessible.do_action(actions.index("Press"))

    def focus(self):
        self.accessible.grab_focus()

    def text(self):
        """The text of an editable field."""
        return self.accessible.get_text(0, -1)


def _tree_nodes(accessible, everywhere, depth=0):
    # Qt marks what is scrolled out of view as not visible, like what is hidden.
    try:
        states = accessible.get_state_set()
        if depth > 0 and not everywhere and not states.contains(Atspi.StateType.VISIBLE):
            return
        node = Node(accessible, depth)
    except gi.repository.GLib.Error:
        return  # gone while the tree was walked (a page on its way out)
    yield node
    for index in range(node.children):
        try:
            child = accessible.get_child_at_index(index)
        except gi.repository.GLib.Error:
            continue
        if child is not None:
            yield from _tree_nodes(child, everywhere, depth + 1)


def application_of(pid, timeout=DEFAULT_WAIT):
    """The accessible application object of the process `pid`, once it is on the bus."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            try:
                if app is not None and app.get_process_id() == pid:
                    # Read afresh each time: the tree changes under the test.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    return app
            except gi.repository.GLib.Error:
                continue
        time.sleep(0.1)
    raise NotFound(f"no accessible application for process {pid} within {timeout} s")


class AccessibleApp:
    def __init__(self, application):
        self._application = application

    def nodes(self, everywhere=False):
        """Every visible object, in the order a screen reader walks them; `everywhere`: every
        object, also those scrolled out of view (and those hidden)."""
        return list(_tree_nodes(self._application, everywhere))

    def dump(self):
        return "\n".join("  " * node.depth + repr(node) for node in self.nodes())

    def wait_for(self, predicate, what, timeout=DEFAULT_WAIT):
        """Polls the tree until predicate(nodes) answers something; returns that answer."""
        deadline = time.monotonic() + timeout
        while True:
            answer = predicate(self.nodes())
            if answer:
                return answer
            if time.monotonic() >= deadline:
                raise NotFound(f"{what}: not there within {timeout} s; the focus on "
                               f"{self.focused()}; the tree:\n" + self.dump())
            time.sleep(0.1)

    def find(self, role, name, timeout=DEFAULT_WAIT, everywhere=False, screen=None):
        """The visible object of this role and name (a text: equal; a callable: true);
        `everywhere`: also one scrolled out of view; `screen`: only inside the screen of this
        title (while pages change, the page that goes may still show its own fields)."""
        matches = name if callable(name) else (lambda candidate: candidate == name)

        def first(nodes):
            if screen is not None:
                nodes = inside_screen(nodes, screen)
            return next((node for node in nodes if node.role == role and matches(node.name)),
                        None)

        if everywhere:
            return self.wait_for(lambda _: first(self.nodes(everywhere=True)),
                                 f"{role} {name!r} anywhere", timeout)
        return self.wait_for(first, f"{role} {name!r}", timeout)

    def reach(self, role, name, timeout=DEFAULT_WAIT):
        """Moves the focus to a control that may be scrolled out of view, as a screen reader
        does, and waits until it is in view."""
        self.find(role, name, timeout, everywhere=True).focus()
        return self.find(role, name, timeout)

    def absent(self, role, name, timeout=DEFAULT_WAIT):
        self.wait_for(lambda nodes: not any(node.role == role and node.name == name
                                            for node in nodes),
                      f"{role} {name!r} still showing", timeout)

    def press(self, role, name, timeout=DEFAULT_WAIT):
        node = self.find(role, name, timeout)
        self.wait_for(lambda _: self._enabled(node), f"{node} enabled", timeout)
        node.press()

    def button(self, name, timeout=DEFAULT_WAIT):
        self.press("push button", name, timeout)

    def texts(self):
        """What the user reads on the screen: the names of every visible text."""
        return [node.name for node in self.nodes() if node.role in TEXT_ROLES and node.name]

    def wait_text(self, matches, timeout=DEFAULT_WAIT):
        """The first visible text that `matches` (a text: equal; a callable: true)."""
        test = matches if callable(matches) else (lambda text: text == matches)
        return self.wait_for(
            lambda nodes: next((node.name for node in nodes
                                if node.role in TEXT_ROLES and test(node.name)), None),
            f"a text {matches!r}", timeout)

    def focused(self):
        """The object that has the keyboard focus: the innermost focused one (the focus
        scopes around it, the page stack among them, count as focused too)."""
        return next((node for node in reversed(self.nodes()) if node.focused), None)

    def tab(self, name, timeout=DEFAULT_WAIT):
        """Presses the navigation bar's tab of this name (a screen of the same name and role
        holds content; the tab does not)."""
        node = self.wait_for(
            lambda nodes: next((node for node in nodes if node.role == "page tab"
                                and node.name == name and node.children == 0), None),
            f"the tab {name!r}", timeout)
        node.press()

    def wait_screen(self, title, timeout=DEFAULT_WAIT):
        """Waits until the screen of this title shows and has the keyboard focus inside it
        (where a screen reader announces it)."""
        def shown(nodes):
            return any(nodes[index].focused or any(node.focused for node in subtree(nodes, index))
                       for index, node in enumerate(nodes) if is_screen(node, title))

        return self.wait_for(shown, f"the screen {title!r} with the focus in it", timeout)

    @staticmethod
    def _enabled(node):
        try:
            return node.accessible.get_state_set().contains(Atspi.StateType.ENABLED)
        except gi.repository.GLib.Error:
            return False


# How the app's roles reach AT-SPI.
TEXT_ROLES = ("label", "static", "heading", "alert")


def subtree(nodes, index):
    """The nodes below nodes[index] (nodes in the tree's order)."""
    inside = nodes[index + 1:]
    end = next((at for at, other in enumerate(inside) if other.depth <= nodes[index].depth),
               len(inside))
    return inside[:end]


def inside_screen(nodes, title):
    """The nodes inside the first screen of this title (nodes in the tree's order)."""
    for index, node in enumerate(nodes):
        if is_screen(node, title):
            return subtree(nodes, index)
    return []


def is_screen(node, title):
    """A screen: a page of the app's stack (Qt gives a page the page-tab role) or a tab of
    the main shell (a panel), named by its title; unlike the navigation bar's tabs, it holds
    the screen's content."""
    return node.role in ("page tab", "panel") and node.name == title and node.children > 0
