"""Bad input keeps the server serving: random, malformed and oversized requests, half lines,
clients that leave mid-request, and an application that is killed."""

import json
import random
import signal
import time

import pytest

import vel as vel_module
from conftest import RawConnection

REQUESTS = 10_000
LIMIT = 1024 * 1024
# Methods whose random calls are harmless and quick: no input, no long waits.
HARMLESS = ["version", "isSlowdownFlagOn", "parseHierarchyNode", "fullyResolveNameToWidget",
            "widgetProperty", "find", "noSuchMethod", "keyType", "mouseClick", "dragAndDrop",
            "checkEnabledStateOfMenuBarItems", "typeWithModifiers", "AMouseMove"]


def _random_value(rng, depth=0):
    kind = rng.randrange(8 if depth < 2 else 5)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        return rng.choice([0, -1, 2**31, 2**63, 1.5, -1e308, 3])
    if kind == 2:
        return "".join(chr(rng.randrange(1, 0x3000)) for _ in range(rng.randrange(12)))
    if kind == 3:
        return rng.choice(["left", "Key_F5", "MainWindow.Nothing", "", "x.y.."])
    if kind == 4:
        return {"x": rng.randrange(-5, 5), "y": rng.choice([1, "1", None])}
    if kind == 5:
        return [_random_value(rng, depth + 1) for _ in range(rng.randrange(4))]
    if kind == 6:
        return {str(rng.randrange(9)): _random_value(rng, depth + 1) for _ in range(3)}
    return [["Undo", rng.choice([True, 1])]]


def _random_line(rng):
    kind = rng.randrange(6)
    if kind == 0:  # binary garbage, newlines taken out so it stays one line
        return bytes(rng.randrange(256) for _ in range(rng.randrange(1, 80))).replace(b"\n", b"")
    if kind == 1:  # truncated JSON
        text = json.dumps({"jsonrpc": "2.0", "method": "version", "id": 1})
        return text[: rng.randrange(1, len(text))].encode()
    if kind == 2:  # a valid shape with random members
        request = {"jsonrpc": rng.choice(["2.0", "1.0", 2]), "method": rng.choice(HARMLESS),
                   "params": _random_value(rng), "id": _random_value(rng)}
        return json.dumps(request).encode()
    if kind == 3:  # a harmless method with random parameters
        params = [_random_value(rng) for _ in range(rng.randrange(5))]
        request = {"jsonrpc": "2.0", "method": rng.choice(HARMLESS), "params": params,
                   "id": rng.randrange(1000)}
        return json.dumps(request).encode()
    if kind == 4:  # a random JSON value that is not a request
        return json.dumps(_random_value(rng)).encode()
    return b"{" * rng.randrange(1, 3000)  # deep nesting


def test_ten_thousand_bad_requests_then_version_answers(vel):
    rng = random.Random(1618)
    connection = RawConnection(vel.path)
    sent = 0
    while sent < REQUESTS:
        batch = [_random_line(rng) for _ in range(min(500, REQUESTS - sent))]
        connection.send(b"\n".join(batch) + b"\n")
        sent += len(batch)
        connection.request("version", [], f"mark-{sent}")
        assert connection.reply_to(f"mark-{sent}")["result"]["protocol"] == 1
    # Oversized lines, each on a connection of its own: an error, then the connection closes.
    for size in (LIMIT + 1, LIMIT + 70_000, 3 * LIMIT):
        oversized = RawConnection(vel.path)
        oversized.send_until_closed(b"x" * size)  # no newline: the server must not wait for one
        reply = oversized.reply()
        assert reply["error"]["code"] == -32600 and "longer than" in reply["error"]["message"]
        assert oversized.reply() is None
        oversized.close()
    with vel_module.Client(vel.path) as client:
        assert client.version()["protocol"] == 1
    assert vel.version()["protocol"] == 1


def test_a_line_of_exactly_the_limit_is_read(vel):
    connection = RawConnection(vel.path)
    padding = LIMIT - len(b'{"jsonrpc": "2.0", "method": "version", "id": 1, "pad": ""}')
    line = b'{"jsonrpc": "2.0", "method": "version", "id": 1, "pad": "' + b"p" * padding + b'"}'
    assert len(line) == LIMIT
    connection.send(line + b"\n")
    assert connection.reply()["result"]["protocol"] == 1


def test_half_a_line_does_not_block_others(vel):
    lingering = RawConnection(vel.path)
    lingering.send(b'{"jsonrpc": "2.0", "method": "version", ')
    with vel_module.Client(vel.path) as other:
        assert other.version()["protocol"] == 1
    lingering.send(b'"id": 5}\n')
    assert lingering.reply()["id"] == 5


def test_a_client_leaving_mid_request_does_not_disturb_the_next(vel):
    leaving = RawConnection(vel.path)
    leaving.request("menuBarSelect", ["MainWindow.MenuBar", "File.Export.Image.PNG"], 1)
    leaving.close()
    assert vel.version()["protocol"] == 1
    assert vel.widgetProperty("MainWindow.NameEdit", "readOnly") is False


@pytest.mark.vel_expect_exit
def test_a_killed_application_gives_connection_error_at_once(vel):
    vel.process.send_signal(signal.SIGKILL)
    vel.process.wait(10)
    started = time.monotonic()
    with pytest.raises(ConnectionError) as caught:
        vel.version()
    assert time.monotonic() - started < 2.0
    assert isinstance(caught.value, vel_module.ConnectionError)
    assert "SIGKILL" in str(caught.value)
