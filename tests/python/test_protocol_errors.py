"""Each standard error code over the socket, notifications, and the reply's shape."""

import time

import pytest

import vel as vel_module
from conftest import wait_until

CASES = [
    # (bytes sent, expected code)
    (b'{"jsonrpc": "2.0", "method": "version", "id": 1', -32700),
    (b"\xff\xfe\x00garbage\x01", -32700),
    (b'[{"jsonrpc": "2.0", "method": "version", "id": 1}]', -32600),
    (b'"just a string"', -32600),
    (b'{"method": "version", "id": 1}', -32600),
    (b'{"jsonrpc": "1.0", "method": "version", "id": 1}', -32600),
    (b'{"jsonrpc": "2.0", "method": 7, "id": 1}', -32600),
    (b'{"jsonrpc": "2.0", "method": "version", "id": {"no": 1}}', -32600),
    (b'{"jsonrpc": "2.0", "method": "version", "params": "x", "id": 1}', -32600),
    (b'{"jsonrpc": "2.0", "method": "noSuchMethod", "id": 1}', -32601),
    (b'{"jsonrpc": "2.0", "method": "system(\\"id\\")", "id": 1}', -32601),
    (b'{"jsonrpc": "2.0", "method": "keyType", "params": [], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "keyType", "params": [1, false], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "keyPress", "params": ["Key_Nope", false], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "mouseClick", "params": ["a", "up", 1], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "keyDelete", "params": [1.5], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "AMouseMove", "params": [{"x": 1}], "id": 1}', -32602),
    (b'{"jsonrpc": "2.0", "method": "keyAccel", "params": {"accelerator": "a"}, "id": 1}',
     -32602),
]


@pytest.mark.parametrize("line, code", CASES)
def test_error_codes(raw, line, code):
    connection = raw()
    connection.send(line + b"\n")
    reply = connection.reply()
    assert reply["jsonrpc"] == "2.0"
    assert reply["error"]["code"] == code, reply
    assert isinstance(reply["error"]["message"], str)
    # The id is echoed when it could be read, else null.
    assert reply["id"] in (1, None)
    # And the connection still serves.
    connection.request("version", [], 2)
    assert connection.reply_to(2)["result"]["protocol"] == 1


# Invalid requests without an id: answered all the same, with a null id. Only a valid request
# without an id is a notification.
INVALID_WITHOUT_ID = [
    b"{}",
    b'{"method": "version"}',
    b'{"jsonrpc": "2.0", "method": 1, "params": "bar"}',
    b'{"jsonrpc": "2.0", "method": "version", "params": "bar"}',
    b'{"jsonrpc": "1.0", "method": "version"}',
]


def test_invalid_requests_without_an_id_are_answered_with_a_null_id(raw):
    connection = raw()
    for line in INVALID_WITHOUT_ID:
        connection.send(line + b"\n")
        reply = connection.reply()
        assert reply == {"jsonrpc": "2.0", "id": None,
                         "error": {"code": -32600, "message": reply["error"]["message"]}}, line
    # Unparsable text is answered with a null id too.
    connection.send(b'{"jsonrpc": "2.0", "method": "version"\n')
    reply = connection.reply()
    assert reply["error"]["code"] == -32700 and reply["id"] is None


def test_wrong_parameters_name_the_expected_signatures(vel):
    with pytest.raises(vel_module.RpcError) as caught:
        vel.call("dragAndDrop", "only one")
    assert caught.value.code == -32602
    assert "dragAndDrop(text, point, boolean)" in caught.value.data["expected"]


def test_notifications_run_without_a_reply(raw, vel):
    connection = raw()
    connection.send(b'{"jsonrpc": "2.0", "method": "mouseLeftClick", "params": ["MainWindow.NameEdit"]}\n'
                    b'{"jsonrpc": "2.0", "method": "keyType", "params": ["quiet", false]}\n'
                    b'{"jsonrpc": "2.0", "method": "noSuchMethod"}\n')
    connection.request("widgetProperty", ["MainWindow.NameEdit", "text"], "after")
    reply = connection.reply()
    # No reply came for the notifications: the first is the request's.
    assert reply["id"] == "after" and "error" not in reply, reply
    # The keys come back through the X server, possibly after that reply on a busy machine.
    assert wait_until(lambda: vel.widgetProperty("MainWindow.NameEdit", "text") == "quiet")


def test_ids_of_every_kind_are_echoed(raw):
    connection = raw()
    for request_id in ("text id", 17, 2.5, None):
        connection.request("isSlowdownFlagOn", [], request_id)
        assert connection.reply() == {"jsonrpc": "2.0", "result": False, "id": request_id}


def test_every_client_method_is_a_server_method(vel):
    from vel._methods import DEVICE_METHODS, METHODS

    names = [name for _, name, _, _ in METHODS]
    names += [protocol for methods in DEVICE_METHODS.values() for protocol, _, _, _ in methods]
    for name in names:
        # A parameter no method takes: the method exists (-32602), nothing runs.
        with pytest.raises(vel_module.RpcError) as caught:
            vel.call(name, {"no": "such parameter"}, None, None, None, None, None)
        assert caught.value.code == -32602, name


def test_a_call_without_a_reply_in_its_bound_times_out_and_the_connection_goes_on(vel):
    started = time.monotonic()
    with pytest.raises(vel_module.CallTimeout) as caught:
        vel.call("waitForWidget", "MainWindow.NoSuchWidget", 3000, timeout=0.3)
    assert time.monotonic() - started < 2.0
    assert "waitForWidget" in str(caught.value)
    # The late reply of the wait is passed over; this call gets its own.
    assert vel.isSlowdownFlagOn() is False
    assert vel.widgetProperty("MainWindow.NameEdit", "objectName") == "NameEdit"
