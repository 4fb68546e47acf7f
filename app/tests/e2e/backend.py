"""The stand-in backend (tools/devbackend) on a free loopback port, and the test routes the
journeys use: prepaid codes, e-mail codes, a published update, a steered tunnel."""

import json
import time
import urllib.error
import urllib.request

from process_group import ProcessGroup


class Backend:
    def __init__(self, executable, folder, env):
        self._process = ProcessGroup([executable, "--listen", "127.0.0.1:0", "--print-port"],
                                     env, f"{folder}/backend.log")
        port = None
        deadline = time.monotonic() + 10
        while port is None and time.monotonic() < deadline and self._process.running():
            first = self._process.log().split("\n", 1)[0]
            if first.startswith("PORT=") and "\n" in self._process.log():
                port = int(first[len("PORT="):])
            else:
                time.sleep(0.05)
        if port is None:
            raise RuntimeError("the stand-in backend did not start:\n" + self._process.log())
        self.url = f"http://127.0.0.1:{port}"

    def stop(self):
        self._process.stop()

    def log(self):
        return self._process.log()

    def _call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.loads(reply.read() or b"null")

    def prepaid_code(self):
        return self._call("GET", "/test/prepaid-codes")["codes"][0]

    def email_code(self, address):
        return self._call("GET", f"/test/otp?email={urllib.request.quote(address)}")["code"]

    def publish_update(self, **manifest):
        return self._call("POST", "/test/publish-update", manifest)

    def delay_next(self, method, path, milliseconds):
        """The next request to `path` is answered normally, after a wait."""
        self._call("POST", "/test/next", {"method": method, "path": path, "status": 0,
                                          "delayMs": milliseconds})

    def steer_tunnel(self, fake):
        """Every later tunnel configuration carries `fake` for the stand-in tunnel program."""
        self._call("POST", "/test/tunnel-fake", {"fake": fake})

    def requests(self, path):
        return self._call("GET", f"/test/requests?path={path}")
