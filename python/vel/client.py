"""A client of the automation server: JSON-RPC 2.0, one object per line, over a local socket."""

import base64
import inspect
import itertools
import json
import os
import pwd
import re
import socket
import struct
import time

from ._api import METHODS

# The server refuses longer request lines; refusing them here saves a round trip.
MAX_REQUEST_BYTES = 1024 * 1024
_READ_CHUNK = 65536
# The longest socket path: a local socket's address holds 108 bytes with the closing NUL.
MAX_SOCKET_PATH_BYTES = 107
# struct ucred: the pid, uid and gid of the process at the other end of a local socket.
_PEER_CREDENTIALS = struct.Struct("iII")
# How long a call waits for its reply unless told otherwise: longer than any of the toolkit's
# own default bounds, so that only an application that has stopped answering (a blocked GUI
# thread, a modal loop that nothing ends) reaches it.
DEFAULT_CALL_TIMEOUT = 120.0
# How long an action on a name waits for its target to be there, visible, enabled and not
# covered, in milliseconds, as the toolkit's bounds are given.
DEFAULT_WAIT_MS = 5000
# The notification that tells the server a request's client has given up on it.
CANCEL_METHOD = "$/cancelRequest"
# What subMenuBarSelect's codes mean.
SUB_MENU_CODES = {
    -1: "no item of the path names an enabled widget",
    -2: "an action of the path is hidden or disabled",
    -3: "an item was not found in its menu, or the widget found is not a menu",
}


# json.loads recurses once per nested array or object and stops at Python's recursion limit; a
# reply nested deeper (a widget tree from an older server) is read without recursion instead.
_JSON_SPACE = re.compile(r"[ \t\n\r]*")
_JSON_NUMBER = re.compile(r"-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?")
_JSON_WORDS = {"true": True, "false": False, "null": None}


def loads_deep(text):
    """A JSON document as json.loads reads it, at any depth of nesting (bytes are UTF-8)."""
    try:
        return json.loads(text)
    except RecursionError:
        pass
    if isinstance(text, (bytes, bytearray)):
        text = text.decode("utf-8")
    return _loads_iteratively(text)


def _loads_iteratively(text):
    """json.loads without recursion: a stack of the open arrays and objects."""
    scan_string = json.decoder.scanstring
    stack = []  # [container, key awaiting its value (objects), whether a value came last]
    position = _JSON_SPACE.match(text, 0).end()
    result = None
    done = False

    def fail(what):
        raise ValueError(f"{what} at character {position}")

    while True:
        if position >= len(text):
            fail("unexpected end of the document")
        char = text[position]
        top = stack[-1] if stack else None
        if top is not None and top[2]:
            # After a value: a comma or the end of the container.
            closing = "]" if isinstance(top[0], list) else "}"
            if char == ",":
                top[2] = False
                position = _JSON_SPACE.match(text, position + 1).end()
                if isinstance(top[0], dict):
                    if position >= len(text) or text[position] != '"':
                        fail("a key expected")
                    top[1], position = scan_string(text, position + 1)
                    position = _JSON_SPACE.match(text, position).end()
                    if position >= len(text) or text[position] != ":":
                        fail("':' expected")
                    position = _JSON_SPACE.match(text, position + 1).end()
                continue
            if char != closing:
                fail(f"',' or '{closing}' expected")
            position = _JSON_SPACE.match(text, position + 1).end()
            value = stack.pop()[0]
        elif char == "[" or char == "{":
            position = _JSON_SPACE.match(text, position + 1).end()
            container = [] if char == "[" else {}
            if position < len(text) and text[position] == ("]" if char == "[" else "}"):
                position = _JSON_SPACE.match(text, position + 1).end()
                value = container
            else:
                entry = [container, None, False]
                if char == "{":
                    if position >= len(text) or text[position] != '"':
                        fail("a key expected")
                    entry[1], position = scan_string(text, position + 1)
                    position = _JSON_SPACE.match(text, position).end()
                    if position >= len(text) or text[position] != ":":
                        fail("':' expected")
                    position = _JSON_SPACE.match(text, position + 1).end()
                stack.append(entry)
                continue
        elif char == '"':
            value, position = scan_string(text, position + 1)
            position = _JSON_SPACE.match(text, position).end()
        else:
            word = next((w for w in _JSON_WORDS if text.startswith(w, position)), None)
            if word is not None:
                value = _JSON_WORDS[word]
                position += len(word)
            else:
                number = _JSON_NUMBER.match(text, position)
                if not number or not number.group():
                    fail("a value expected")
                literal = number.group()
                value = float(literal) if any(c in literal for c in ".eE") else int(literal)
                position = number.end()
            position = _JSON_SPACE.match(text, position).end()
        # A value is complete: it goes into the open container, or it is the document.
        if not stack:
            result, done = value, True
            break
        top = stack[-1]
        if isinstance(top[0], list):
            top[0].append(value)
        else:
            top[0][top[1]] = value
        top[2] = True
    if done and position != len(text):
        fail("extra data after the document")
    return result


# JSON-RPC's code for parameters a method does not take.
_INVALID_PARAMS = -32602


class RpcError(Exception):
    """An error reply of the server: `code` (a JSON-RPC error code), `message` and `data`."""

    def __init__(self, code, message, data=None):
        super().__init__(f"{message} (code {code})")
        self.code = code
        self.message = message
        self.data = data


class PeerRefused(PermissionError):
    """The socket's server runs as another user: the client sent it nothing."""


def socket_path_refusal(path):
    """Why `path` cannot name an automation socket, or None when it can."""
    length = len(os.fsencode(path))
    if length > MAX_SOCKET_PATH_BYTES:
        return (f"the socket path {path} is {length} bytes long; a local socket's path holds "
                f"at most {MAX_SOCKET_PATH_BYTES} bytes")
    return None


def _user_name(uid):
    try:
        return f"{uid} ({pwd.getpwuid(uid).pw_name})"
    except KeyError:
        return str(uid)


class ActionFailed(AssertionError):
    """A call gave its failure value (false, a negative code, null, an error text): the message
    names the call, its parameters and the reason the application gave for it. An
    AssertionError, so that pytest reports it as a failed check."""

    def __init__(self, method, params, result, reason, meaning=None):
        self.method = method
        self.params = list(params)
        self.result = result
        self.reason = reason or ""
        arguments = ", ".join(repr(p) for p in self.params)
        why = self.reason or meaning or f"it returned {result!r} and gave no reason"
        if meaning and self.reason:
            why = f"{meaning}: {self.reason}"
        super().__init__(f"{method}({arguments}) failed: {why}")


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

    Every method of the server is a method of the client with its own signature
    (`client.mouseLeftClick("MainWindow.'Apply'")`, `client.keyType("hi")`); `call(method,
    *params)` sends any request. With `strict` (the default) a call whose result is its failure
    value raises ActionFailed with the call's own reason; the menu-state texts come back as
    bools; `strict=False` (here or per call) returns the raw results. An action on a name first
    waits, at most `wait` milliseconds, until its target is there, visible, enabled and not
    covered (`wait=0` per call acts at once). Each call waits at most `timeout` seconds for its
    reply (None: without a bound), then cancels the request in the application and raises
    CallTimeout.

    `observers` is a list of callables, each told of every call once it has ended:
    observer(method, params, start, duration, result, reason, error) with `start` from
    time.monotonic(), `duration` in seconds, the raw result (None after an error), the call's
    reason ("" when it left none) and the exception it raised (None when it returned).

    Before anything is sent the server's user is checked: a socket served by another user (one
    who swapped the socket's folder, say) raises PeerRefused. With `launched_pid`, the server
    must also be that process or one of its descendants (vel.launch passes the process it
    started: a helper that took the socket first is refused). A path longer than a local
    socket's address holds raises ValueError.
    """

    def __init__(self, path, timeout=DEFAULT_CALL_TIMEOUT, strict=True, wait=DEFAULT_WAIT_MS,
                 launched_pid=None):
        self.path = path
        self.timeout = timeout
        self.strict = strict
        self.wait = wait
        self.observers = []
        self.outstanding = None
        # The reason of this client's last call, as its reply carried it.
        self.last_reason = ""
        self.keyboard = _KeyboardDevice(self)
        self.mouse = _MouseDevice(self)
        self._ids = itertools.count(1)
        # What has arrived and is not yet read as lines; `_scanned` bytes of it hold no newline,
        # so that a long reply is searched once, not again from its start with every chunk.
        self._buffer = bytearray()
        self._scanned = 0
        self._socket = None
        refusal = socket_path_refusal(path)
        if refusal:
            raise ValueError(refusal)
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.settimeout(timeout)
        try:
            connection.connect(path)
        except OSError as error:
            connection.close()
            raise ApplicationGone(f"cannot connect to {path}: {error}") from error
        try:
            _check_peer(connection, path, launched_pid)
        except BaseException:
            connection.close()
            raise
        self._socket = connection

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

    def call(self, method, *params, timeout=..., strict=None):
        """Run `method` with positional `params` in the application; returns its result (raises
        ActionFailed on a failure value when strict)."""
        return self._call(method, params, timeout, strict)

    def _call(self, method, params, timeout, strict, before=None):
        # `before` runs first inside the same step (an action's wait for its target), so that
        # observers see one call whose duration includes it.
        start = time.monotonic()
        result, reason, error = None, "", None
        try:
            if before is not None:
                before()
            result, reason = self._request(method, params, timeout)
            self.last_reason = reason
            return self._checked(method, params, result, reason,
                                 self.strict if strict is None else strict)
        except BaseException as caught:
            error = caught
            if isinstance(caught, ActionFailed):
                reason = caught.reason
            raise
        finally:
            for observer in list(self.observers):
                observer(method, list(params), start, time.monotonic() - start, result, reason,
                         error)

    def _checked(self, method, params, result, reason, strict):
        if not strict:
            return result
        failure = _FAILURES.get(method, "never")
        if failure == "false" and result is False:
            raise ActionFailed(method, params, result, reason)
        if failure == "null" and result is None:
            raise ActionFailed(method, params, result, reason)
        if failure == "negative" and isinstance(result, int) and result < 0:
            raise ActionFailed(method, params, result, reason,
                               SUB_MENU_CODES.get(result, f"code {result}"))
        if failure == "state text":
            if result in ("True", "False"):
                return result == "True"
            raise ActionFailed(method, params, result, reason, str(result))
        return result

    def _request(self, method, params, timeout):
        """Sends one request and returns (result, reason); raises RpcError on an error reply."""
        bound = self.timeout if timeout is ... else timeout
        deadline = None if bound is None else time.monotonic() + bound
        if self._socket is None:
            raise self._gone("the client is closed")
        request_id = next(self._ids)
        # Left set only when something interrupts the wait for the reply (a test's timeout).
        self.outstanding = {"id": request_id, "method": method, "params": list(params),
                            "start": time.monotonic()}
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
            self.outstanding = None
            raise self._gone(f"send failed: {error}") from error
        while True:
            try:
                reply = self._read_line(method, bound, deadline)
            except CallTimeout:
                self.outstanding = None
                self._cancel(request_id)
                raise
            except ApplicationGone:
                self.outstanding = None
                raise
            try:
                message = loads_deep(reply)
            except ValueError as error:
                raise RpcError(-32700, f"unreadable reply: {reply[:200]!r}") from error
            if not isinstance(message, dict) or message.get("id") not in (request_id, None):
                continue
            reason = message.get("reason") or ""
            self.outstanding = None
            if "error" in message:
                error = message["error"]
                raise RpcError(error.get("code"), error.get("message"), error.get("data"))
            return message.get("result"), reason

    def call_bound(self, wait_ms):
        """The bound of a call that waits `wait_ms` in the application: the client's own, or
        longer when the wait is longer."""
        if self.timeout is None:
            return None
        return max(self.timeout, wait_ms / 1000.0 + 5.0)

    def expect(self, name, timeout=None):
        """Expectations on the widget `name` (see vel.expect)."""
        from .expect import Expectation

        return Expectation(self, name, timeout)

    def cancel_outstanding(self):
        """Cancels the request whose reply an interruption stopped waiting for, if any, and
        returns what it was ({'id', 'method', 'params', 'start'}) or None."""
        outstanding, self.outstanding = self.outstanding, None
        if outstanding is not None:
            self._cancel(outstanding["id"])
        return outstanding

    def _cancel(self, request_id):
        """Tells the application that nobody waits for `request_id` any more: a wait or pick it
        runs ends at once, and it is dropped if it has not started."""
        if self._socket is None:
            return
        try:
            self.notify(CANCEL_METHOD, request_id)
        except ApplicationGone:
            pass

    def _act(self, method, name, params, wait, timeout, strict):
        """An action on `name`: first, bounded, until its target can take it."""
        bound = self.wait if wait is None else wait

        def wait_for_target():
            if not bound or bound <= 0:
                return
            try:
                ready, reason = self._request(
                    "waitForActionable", (name, int(bound)),
                    self.call_bound(bound) if timeout is ... else timeout)
            except RpcError as error:
                if error.code != _INVALID_PARAMS:
                    raise
                # The tester called `method`, not the wait: a name the wait refuses is the
                # action's own wrong parameter, which the action itself reports (with its own
                # signatures); any other refusal is of the wait's bound, the call's `wait`.
                if (error.data or {}).get("parameter") == "name":
                    return
                why = error.message.partition(": ")[2]
                raise RpcError(error.code, f"wrong parameters for {method}: wait={bound!r} "
                               f"(its wait for the target): {why}", error.data) from None
            self.last_reason = reason
            # Raw results act all the same and give the action's own result.
            if ready is False and (self.strict if strict is None else strict):
                # The action's own failure: it was never made, for the reason the wait gave.
                raise ActionFailed(method, params, False, reason)

        return self._call(method, params, timeout, strict, before=wait_for_target)

    def notify(self, method, *params):
        """Send `method` as a notification: it runs, and no reply comes."""
        line = json.dumps({"jsonrpc": "2.0", "method": method, "params": list(params)})
        try:
            self._socket.settimeout(self.timeout)
            self._socket.sendall(line.encode("utf-8") + b"\n")
        except OSError as error:
            raise self._gone(f"send failed: {error}") from error

    def _read_line(self, method=None, bound=None, deadline=None):
        while True:
            end = self._buffer.find(b"\n", self._scanned)
            if end >= 0:
                break
            self._scanned = len(self._buffer)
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
        with memoryview(self._buffer) as view:
            line = bytes(view[:end])
        # Deleting from the front of a bytearray moves its start, not what stays.
        del self._buffer[:end + 1]
        self._scanned = 0
        return line

    def screenshot_png(self, name=None):
        """The PNG bytes of the screen, or of the widget `name`; None if there is none."""
        params = () if name is None else (name,)
        encoded = self.call("screenshot", *params, strict=False)
        return base64.b64decode(encoded) if encoded else None


# A process tree is walked up at most this many parents: a longer chain is a loop or noise.
_MAX_ANCESTRY = 64


def _parent_of(pid):
    """The parent process of `pid` from /proc, or None when it cannot be read."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            text = stat.read()
    except OSError:
        return None
    # The command name may hold spaces and parentheses: the fields follow its last ")".
    fields = text[text.rfind(b")") + 2:].split()
    return int(fields[1]) if len(fields) > 1 else None


def _descends_from(pid, ancestor):
    for _ in range(_MAX_ANCESTRY):
        if pid == ancestor:
            return True
        if pid is None or pid <= 1:
            return False
        pid = _parent_of(pid)
    return False


def _check_peer(connection, path, launched_pid=None):
    """Raises PeerRefused unless the server at the other end runs as this process's user (and,
    with `launched_pid`, is that process or one of its descendants)."""
    try:
        credentials = connection.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                            _PEER_CREDENTIALS.size)
    except OSError as error:
        raise PeerRefused(f"refusing {path}: its server's user cannot be read ({error}); "
                          f"nothing was sent") from error
    pid, uid, _ = _PEER_CREDENTIALS.unpack(credentials)
    own = os.geteuid()
    if uid != own:
        raise PeerRefused(f"refusing {path}: its server (process {pid}) runs as user "
                          f"{_user_name(uid)}, not as this user {_user_name(own)}; nothing was "
                          f"sent")
    if launched_pid is not None and not _descends_from(pid, launched_pid):
        raise PeerRefused(f"refusing {path}: its server is process {pid}, which is not the "
                          f"launched process {launched_pid} nor one of its descendants; nothing "
                          f"was sent")


_PY_TYPES = {
    "text": "str", "boolean": "bool", "integer": "int", "key": "Union[str, int]",
    "modifiers": "Union[List[str], int]", "button": "str", "point": "Dict[str, int]",
    "item states": "List[List[Any]]", "value": "Any",
}
_PY_RESULTS = {
    "boolean": "bool", "integer": "int", "text": "str", "texts": "List[str]", "value": "Any",
    "list": "List[Any]", "virtual key": "Dict[str, Any]", "widget": "Optional[Dict[str, Any]]",
    "nothing": "None",
}
# The actions on a name that wait for their target first: their first parameter is the target.
ACTIONS_ON_NAMES = frozenset({
    "mouseMove", "mouseClick", "mouseDoubleClick", "mousePress", "mouseLeftClick",
    "mouseRightClick", "mouseLeftDoubleClick", "mouseRightDoubleClick", "revealWidget",
    "contextMenuSelect", "dragAndDropSmoothly", "fill",
})
# Keywords of every generated method, after the method's own parameters.
_CALL_KEYWORDS = ("timeout", "strict")


def _overloads(name):
    return [entry for entry in METHODS if entry["name"] == name]


_FAILURES = {}
for _entry in METHODS:
    _FAILURES.setdefault(_entry["name"], _entry["failure"])


def _result_type(entry):
    if entry["failure"] == "state text":
        return "bool"
    return _PY_RESULTS.get(entry["result"], "Any")


def signature_of(name, attribute=None):
    """The Python signature of a method: its parameters as the server describes them, then
    `wait` (actions on names) and `timeout`, `strict`; several overloads take *params."""
    overloads = _overloads(name)
    self_parameter = inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)
    parameters = [self_parameter]
    if len(overloads) == 1:
        for parameter in overloads[0]["parameters"]:
            default = parameter.get("default", inspect.Parameter.empty)
            parameters.append(inspect.Parameter(parameter["name"],
                                                inspect.Parameter.POSITIONAL_OR_KEYWORD,
                                                default=default))
    else:
        parameters.append(inspect.Parameter("params", inspect.Parameter.VAR_POSITIONAL))
    keywords = (("wait",) if name in ACTIONS_ON_NAMES else ()) + _CALL_KEYWORDS
    for keyword in keywords:
        parameters.append(inspect.Parameter(keyword, inspect.Parameter.KEYWORD_ONLY,
                                            default=None if keyword != "timeout" else ...))
    return inspect.Signature(parameters)


def docstring_of(name):
    lines = []
    for entry in _overloads(name):
        described = ", ".join(
            f"{p['name']}: {p['type']}" + (f" = {json.dumps(p['default'])}" if "default" in p
                                           else "")
            + (f" (at most {p['maximum']})" if "maximum" in p and p["type"] != "text" else "")
            for p in entry["parameters"])
        lines.append(f"{name}({described}) -> {entry['result']}: {entry['summary']}")
    if name in ACTIONS_ON_NAMES:
        lines.append("First waits, at most `wait` ms (the client's wait by default), until the "
                     "target is there, visible, enabled and not covered.")
    return "\n".join(lines)


def _positional(signature, name, args, kwargs):
    """The protocol's positional parameters of a call: the ones given, with the defaults of
    any left out before the last one given."""
    bound = signature.bind(None, *args, **kwargs)
    params = list(bound.arguments.get("params", ()))
    names = [p for p in signature.parameters if p not in ("self", "params", "wait")
             + _CALL_KEYWORDS]
    given = [p for p in names if p in bound.arguments]
    if given:
        last = names.index(given[-1])
        for parameter in names[:last + 1]:
            value = bound.arguments.get(parameter, signature.parameters[parameter].default)
            if value is inspect.Parameter.empty:
                raise TypeError(f"{name}() missing the parameter {parameter!r}")
            params.append(value)
    options = {k: bound.arguments[k] for k in ("wait",) + _CALL_KEYWORDS
               if k in bound.arguments}
    return params, options


def _make_method(name, attribute=None, device=False):
    signature = signature_of(name)

    def method(self, *args, **kwargs):
        params, options = _positional(signature, name, args, kwargs)
        client = self._client if device else self
        call_options = {"strict": options.get("strict")}
        if "timeout" in options and options["timeout"] is not ...:
            call_options["timeout"] = options["timeout"]
        if name in ACTIONS_ON_NAMES and params:
            return client._act(name, params[0], params, options.get("wait"),
                               call_options.get("timeout", ...), call_options["strict"])
        return client.call(name, *params, **call_options)

    method.__name__ = attribute or name
    method.__qualname__ = f"Client.{attribute or name}"
    method.__doc__ = docstring_of(name)
    method.__signature__ = signature
    return method


for _name in sorted({entry["name"] for entry in METHODS}):
    if "." not in _name and not hasattr(Client, _name):
        setattr(Client, _name, _make_method(_name))


class _KeyboardDevice(_Device):
    """The keyboard device: events without the settles of the key functions."""


class _MouseDevice(_Device):
    """The mouse device: events without the settles of the pointer functions."""


DEVICE_CLASSES = {"Vel_KeyboardDevice": _KeyboardDevice, "Vel_MouseDevice": _MouseDevice}
for _name in sorted({entry["name"] for entry in METHODS}):
    if "." in _name:
        _class, _, _attribute = _name.partition(".")
        setattr(DEVICE_CLASSES[_class], _attribute, _make_method(_name, _attribute, device=True))
