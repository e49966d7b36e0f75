"""Shared pieces of the automation tests: raw protocol lines, and the sample application."""

import json
import os
import shlex
import socket
import time

import pytest

# Every wait in these tests is bounded by this.
WAIT_SECONDS = 10.0


@pytest.fixture
def sample_app_argv(request):
    return shlex.split(request.config.getoption("vel_app"))


class RawConnection:
    """A socket that speaks the protocol by hand: bytes out, reply lines in."""

    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.settimeout(WAIT_SECONDS)
        self.socket.connect(path)
        self.buffer = b""

    def send(self, data):
        self.socket.sendall(data)

    def send_until_closed(self, data):
        """Sends what the server takes; it may close the connection before the end."""
        try:
            self.socket.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def request(self, method, params=None, request_id=1):
        message = {"jsonrpc": "2.0", "method": method, "id": request_id}
        if params is not None:
            message["params"] = params
        self.send(json.dumps(message).encode() + b"\n")

    def reply(self):
        """The next reply line as a dict; None when the server closed the connection."""
        while b"\n" not in self.buffer:
            try:
                chunk = self.socket.recv(65536)
            except ConnectionResetError:  # closed with our unread data still in its buffer
                return None
            if not chunk:
                return None
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return json.loads(line)

    def reply_to(self, request_id):
        """Replies until the one with `request_id`; every reply on the way must be JSON-RPC."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            message = self.reply()
            assert message is not None, "the server closed the connection"
            assert message.get("jsonrpc") == "2.0"
            assert ("result" in message) != ("error" in message)
            if message.get("id") == request_id:
                return message
        raise AssertionError(f"no reply to request {request_id}")

    def close(self):
        self.socket.close()


@pytest.fixture
def raw(vel):
    connections = []

    def connect():
        connection = RawConnection(vel.path)
        connections.append(connection)
        return connection

    yield connect
    for connection in connections:
        connection.close()


def event_log(app):
    # The property is set with the first event: until then there is none.
    return app.widgetProperty("MainWindow", "eventLog", strict=False) or []


def wait_until(condition, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    return condition()
