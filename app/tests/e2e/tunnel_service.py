"""The tunnel service's console host (`zemora-service debug`) on a socket of the test's own,
with the stand-in tunnel program beside it as sing-box."""

import os
import signal
import time

from process_group import ProcessGroup, children_named


class TunnelService:
    def __init__(self, executable, folder, env):
        self.pipe = f"{folder}/zemora-vpn.sock"
        env = dict(env, ZEMORA_PIPE=self.pipe, ZEMORA_STATE_ROOT=f"{folder}/state")
        self._process = ProcessGroup([executable, "debug"], env, f"{folder}/service.log")
        deadline = time.monotonic() + 10
        while not os.path.exists(self.pipe) and time.monotonic() < deadline:
            if not self._process.running():
                break
            time.sleep(0.05)
        if not os.path.exists(self.pipe):
            raise RuntimeError("the tunnel service did not start:\n" + self._process.log())

    def stop(self):
        self._process.stop()

    def log(self):
        return self._process.log()

    def tunnels(self):
        """The running tunnel programs (the service's sing-box children)."""
        service = self._process.descendant("zemora-service")
        return children_named(service, "sing-box") if service else []

    def kill_tunnel(self):
        """The tunnel program dies under the service's feet, as a crash would end it."""
        tunnels = self.tunnels()
        for pid in tunnels:
            os.kill(pid, signal.SIGKILL)
        return len(tunnels)
