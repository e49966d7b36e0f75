"""A client of the automation server: JSON-RPC 2.0, one object per line, over a local socket."""

import base64
import itertools
import json
import socket
import time

from ._methods import DEVICE_METHODS, METHODS

# The server refuses longer request lines; refusing them here saves a round trip.
MAX_REQUEST_BYTES = 1024 * 1024
_READ_CHUNK = 65536
# How long a call waits for its reply unless told otherwise: longer than any of the toolkit's
# own default bounds, so that only an application that has stopped answering (a blocked GUI
# thread, a modal loop that nothing ends) reaches it.
DEFAULT_CALL_TIMEOUT = 120.0


class RpcError(Exception):
    """An error reply of the server: `code` (a JSON-RPC error code), `message` and `data`."""

    def __init__(self, code, message, data=None):
        super().__init__(f"{message} (code {code})")
        self.code = code
        self.message = message
        self.data = data


class ApplicationGone(ConnectionError):
    """The application closed the connection or exited: no reply will come."""


class CallTimeout(TimeoutError):
    """No reply came within the call's bound. The connection stays usable: a reply that comes
    later is passed over by the next call."""


class _Device:
    """The operations of one input device (`client.keyboard`, `client.mouse`)."""

    def __init__(self, client):
        self._client = client


class Client:
    """A connection to an application's automation socket.

    `call(method, *params)` sends one request and returns its result; every toolkit function is
    also a method of its own (`client.mouseLeftClick("MainWindow.'Apply'")`). Each call waits
    at most `timeout` seconds for its reply (None: without a bound) and then raises
    CallTimeout; `call(..., timeout=...)` sets the bound of one call.
    """

    def __init__(self, path, timeout=DEFAULT_CALL_TIMEOUT):
        self.path = path
        self.timeout = timeout
        # Callables given a record of each finished call (a trace recorder listens here).
        self.observers = []
        self.keyboard = _KeyboardDevice(self)
        self.mouse = _MouseDevice(self)
        self._ids = itertools.count(1)
        self._buffer = b""
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(timeout)
        try:
            self._socket.connect(path)
        except OSError as error:
            self._socket.close()
            raise ApplicationGone(f"cannot connect to {path}: {error}") from error

    def close(self):
        if self._socket is not None:
            self._socket.close()
            self._socket = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _gone(self, why):
        """The error for a lost application; subclasses add what they know of its end."""
        return ApplicationGone(f"the application has gone ({why})")

    def call(self, method, *params, timeout=...):
        """Run `method` with positional `params` in the application; returns its result."""
        if not self.observers:
            return self._exchange(method, params, timeout)
        start, clock = time.time(), time.monotonic()
        record = {"method": method, "params": list(params), "start": start, "result": None,
                  "error": None}
        try:
            record["result"] = self._exchange(method, params, timeout)
            return record["result"]
        except Exception as error:
            record["error"] = error
            raise
        finally:
            record["duration"] = time.monotonic() - clock
            for observer in list(self.observers):
                observer(record)

    def _exchange(self, method, params, timeout):
        bound = self.timeout if timeout is ... else timeout
        deadline = None if bound is None else time.monotonic() + bound
        if self._socket is None:
            raise self._gone("the client is closed")
        request_id = next(self._ids)
        line = json.dumps({"jsonrpc": "2.0", "method": method, "params": list(params),
                           "id": request_id}, ensure_ascii=False).encode("utf-8")
        if len(line) > MAX_REQUEST_BYTES:
            raise ValueError(f"request of {len(line)} bytes is over the server's limit")
        try:
            # The bound of this call, not what the last read left on the socket.
            self._socket.settimeout(bound)
            self._socket.sendall(line + b"\n")
        except socket.timeout as error:
            raise CallTimeout(f"could not send {method} within {bound} s") from error
        except OSError as error:
            raise self._gone(f"send failed: {error}") from error
        while True:
            reply = self._read_line(method, bound, deadline)
            try:
                message = json.loads(reply)
            except ValueError as error:
                raise RpcError(-32700, f"unreadable reply: {reply[:200]!r}") from error
            if not isinstance(message, dict) or message.get("id") not in (request_id, None):
                continue
            if "error" in message:
                error = message["error"]
                raise RpcError(error.get("code"), error.get("message"), error.get("data"))
            return message.get("result")

    def notify(self, method, *params):
        """Send `method` as a notification: it runs, and no reply comes."""
        line = json.dumps({"jsonrpc": "2.0", "method": method, "params": list(params)})
        try:
            self._socket.settimeout(self.timeout)
            self._socket.sendall(line.encode("utf-8") + b"\n")
        except OSError as error:
            raise self._gone(f"send failed: {error}") from error

    def _read_line(self, method=None, bound=None, deadline=None):
        while b"\n" not in self._buffer:
            left = None if deadline is None else deadline - time.monotonic()
            if left is not None and left <= 0:
                raise CallTimeout(f"no reply to {method} within {bound} s: the application "
                                  f"may be blocked (a busy GUI thread, a modal loop)")
            try:
                self._socket.settimeout(left)
                chunk = self._socket.recv(_READ_CHUNK)
            except socket.timeout:
                continue
            except OSError as error:
                raise self._gone(f"receive failed: {error}") from error
            if not chunk:
                raise self._gone("connection closed")
            self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        return line

    def screenshot_png(self, name=None):
        """The PNG bytes of the screen, or of the widget `name`; None if there is none."""
        encoded = self.call("screenshot") if name is None else self.call("screenshot", name)
        return base64.b64decode(encoded) if encoded else None


def _make_method(name, parameters, description):
    def method(self, *params):
        return self.call(name, *params)

    method.__name__ = name
    method.__qualname__ = f"Client.{name}"
    method.__doc__ = f"{name}({parameters}): {description}"
    return method


for _family, _name, _parameters, _description in METHODS:
    if not hasattr(Client, _name):
        setattr(Client, _name, _make_method(_name, _parameters, _description))


def _make_device_method(protocol_name, attribute, parameters, description):
    def method(self, *params):
        return self._client.call(protocol_name, *params)

    method.__name__ = attribute
    method.__doc__ = f"{protocol_name}({parameters}): {description}"
    return method


class _KeyboardDevice(_Device):
    """The keyboard device: events without the settles of the key functions."""


class _MouseDevice(_Device):
    """The mouse device: events without the settles of the pointer functions."""


for _device_class, _device in ((_KeyboardDevice, "keyboard"), (_MouseDevice, "mouse")):
    for _protocol, _attribute, _parameters, _description in DEVICE_METHODS[_device]:
        setattr(_device_class, _attribute,
                _make_device_method(_protocol, _attribute, _parameters, _description))
