"""Programs the suite starts, each in a process group of its own, so that stopping one ends
everything it started; and a last sweep for anything that left its group (a daemon)."""

import ctypes
import os
import signal
import subprocess
import time

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1

# Set in the environment of everything the suite starts; what still carries it at the end
# is ended by end_marked().
RUN_MARKER = "ZEMORA_E2E_RUN"

# The group's leader: a shell that takes the whole group down when told to stop, and is
# told so by the kernel if the test process dies first (PR_SET_PDEATHSIG), so that a crashed
# or timed-out test leaves nothing behind.
_LEADER = 'trap "trap - TERM; kill -TERM 0" TERM; "$@" & wait $!'


def _leader_setup():
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


class ProcessGroup:
    def __init__(self, args, env, log_path):
        self.args = list(args)
        self.log_path = log_path
        with open(log_path, "ab") as log:
            self._leader = subprocess.Popen(
                ["/bin/sh", "-c", _LEADER, "sh", *self.args], env=env,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                preexec_fn=_leader_setup)
        self.group = self._leader.pid

    def running(self):
        return self._leader.poll() is None

    def wait(self, timeout):
        """The exit status of the program, or None while it still runs after `timeout`."""
        try:
            return self._leader.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def members(self):
        return [pid for pid in _pids()
                if _group_of(pid) == self.group and not _is_zombie(pid)]

    def stop(self, timeout=10):
        """Asks the whole group to stop; kills what is still there after `timeout`."""
        _signal_group(self.group, signal.SIGTERM)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and (self.running() or self.members()):
            time.sleep(0.05)
        if self.running() or self.members():
            _signal_group(self.group, signal.SIGKILL)
            self._leader.wait(5)

    def descendant(self, name):
        """The pid of the group's process named `name` (as the kernel keeps it), or None."""
        for pid in self.members():
            if _name_of(pid) == name:
                return pid
        return None


def end_marked(marker_value, timeout=5):
    """Ends every process whose environment carries the suite's run marker with this value:
    daemons that left their group (the keyring) and anything a crashed test left behind."""
    entry = f"{RUN_MARKER}={marker_value}".encode()

    def marked():
        found = []
        for pid in _pids():
            if pid == os.getpid():
                continue
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if entry in environ.read().split(b"\0"):
                        found.append(pid)
            except OSError:
                pass
        return [pid for pid in found if not _is_zombie(pid)]

    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in marked():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + timeout
        while marked() and time.monotonic() < deadline:
            time.sleep(0.05)
    return marked()


def children_named(parent, name):
    found = []
    for pid in _pids():
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent and _name_of(pid) == name and fields[0] != "Z":
            found.append(pid)
    return found


def _signal_group(group, sig):
    try:
        os.killpg(group, sig)
    except ProcessLookupError:
        pass


def _pids():
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def _group_of(pid):
    try:
        return os.getpgid(pid)
    except ProcessLookupError:
        return None


def _name_of(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return None


def _is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True
