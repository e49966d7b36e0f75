"""Only the application's own user gets in; a socket folder others could write to is refused."""

import os
import socket
import subprocess
import sys
import tempfile
import time

import pytest

from conftest import WAIT_SECONDS, wait_until
from vel.launch import _start_xvfb, _stop

PEER_PROBE = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(10)
s.connect(sys.argv[1])
try:
    # The server may close before, during or after the send: any of them is "closed".
    s.sendall(b'{"jsonrpc": "2.0", "method": "version", "id": 1}\n')
    data = s.recv(4096)
except (BrokenPipeError, ConnectionResetError):
    data = b""
print("REPLY %r" % data if data else "CLOSED")
"""


@pytest.mark.skipif(os.geteuid() != 0, reason="runuser needs root")
def test_another_user_is_closed_without_a_reply(vel):
    folder = os.path.dirname(vel.path)
    # Open the folder and the socket to everyone: only the peer check stands.
    os.chmod(folder, 0o711)
    os.chmod(vel.path, 0o777)
    probe = subprocess.run(["runuser", "-u", "nobody", "--", "/usr/bin/python3", "-c", PEER_PROBE,
                            vel.path], capture_output=True, text=True, timeout=WAIT_SECONDS)
    assert probe.stdout.strip() == "CLOSED", probe.stdout + probe.stderr
    assert wait_until(lambda: "closed a connection from user" in vel.log())
    assert vel.version()["protocol"] == 1


def test_the_socket_file_is_owner_only(vel):
    mode = os.stat(vel.path).st_mode & 0o777
    assert mode == 0o600


def _start_app(argv, socket_path, display, log_path):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_XCB_GL_INTEGRATION="none",
               VEL_AUTOMATION_SOCKET=socket_path)
    runtime = tempfile.mkdtemp()
    env["XDG_RUNTIME_DIR"] = runtime
    log = open(log_path, "wb")
    return subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)


def _read(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read()


@pytest.fixture
def display(tmp_path, monkeypatch):
    xvfb, name, xauthority = _start_xvfb(str(tmp_path), WAIT_SECONDS)
    monkeypatch.setenv("XAUTHORITY", xauthority)
    yield name
    _stop(xvfb)


def test_a_world_writable_folder_is_refused(sample_app_argv, display, tmp_path):
    folder = tmp_path / "open"
    folder.mkdir()
    os.chmod(folder, 0o777)
    path = str(folder / "automation.sock")
    log_path = str(tmp_path / "app.log")
    app = _start_app(sample_app_argv, path, display, log_path)
    try:
        assert wait_until(lambda: "not listening" in _read(log_path)), _read(log_path)
        warning = _read(log_path)
        assert path in warning and "writable by every user" in warning
        assert not os.path.exists(path)
        assert app.poll() is None, "the application runs on"
    finally:
        _stop(app)


def test_a_stale_socket_is_replaced_and_a_live_one_left_alone(sample_app_argv, display, tmp_path):
    folder = tmp_path / "sockets"
    folder.mkdir(mode=0o700)
    path = str(folder / "automation.sock")
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(path)  # a socket file with nobody listening, as a crash leaves it
    stale.close()
    first = _start_app(sample_app_argv, path, display, str(tmp_path / "first.log"))
    second = None
    try:
        import vel
        assert wait_until(lambda: _connects(path)), _read(str(tmp_path / "first.log"))
        second_log = str(tmp_path / "second.log")
        second = _start_app(sample_app_argv, path, display, second_log)
        assert wait_until(lambda: "another server is listening" in _read(second_log))
        with vel.Client(path) as client:
            assert client.version()["protocol"] == 1
        assert first.poll() is None and second.poll() is None
    finally:
        _stop(first)
        _stop(second)


def _connects(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()
