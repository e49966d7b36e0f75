"""Only the process vel.launch started serves its socket: a Qt helper that the program starts
before its own application object inherits the injection library and everything the launcher
set, and serves nothing; the program does."""

import os
import shutil
import socket
import struct
import time

import pytest

import vel
from vel.launch import _injection_library

from test_injection import _instrumented, _links_the_built_qt

_FEATHERPAD = shutil.which("featherpad")
_LIBRARY = _injection_library(dict(os.environ))
pytestmark = [
    pytest.mark.skipif(_FEATHERPAD is None, reason="featherpad is installed by scripts/setup"),
    pytest.mark.skipif(not _LIBRARY, reason="no injection library built"),
    pytest.mark.skipif(bool(_LIBRARY) and _instrumented(_LIBRARY),
                       reason="a sanitizer build's injection library needs its runtime first"),
    pytest.mark.skipif(_FEATHERPAD is not None and not _links_the_built_qt(_FEATHERPAD),
                       reason="featherpad is not a program of the Qt this build uses"),
]
# The helper gets this long to make its application object (and, before, to take the socket).
HELPER_HEAD_START_SECONDS = 2.0
WAIT_SECONDS = 10.0


def children(pid):
    found = []
    for name in os.listdir("/proc"):
        try:
            with open(f"/proc/{name}/stat") as stat:
                fields = stat.read().rpartition(")")[2].split()
        except OSError:
            continue
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append(int(name))
    return found


def server_pid(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        credentials = probe.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                       struct.calcsize("3i"))
        return struct.unpack("3i", credentials)[0]
    finally:
        probe.close()


def test_a_helper_started_before_the_application_object_serves_nothing(tmp_path):
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}
    # The shell is the launched process; it execs the program, which keeps its pid.
    script = (f"featherpad --standalone & sleep {HELPER_HEAD_START_SECONDS}; "
              f"exec featherpad --standalone")
    with vel.launch(["sh", "-c", script], env=env, inject=True) as app:
        helpers = children(app.pid)
        assert len(helpers) == 1, helpers
        assert server_pid(app.path) == app.pid, "the helper serves the socket"
        assert app.activateWindow("FPwin", 5000), app.lastFailureReason()
        deadline = time.monotonic() + WAIT_SECONDS
        while "is not the process the launcher started" not in app.log():
            assert time.monotonic() < deadline, app.log()
            time.sleep(0.05)
        assert f"pid {helpers[0]} is not the process" in app.log()
