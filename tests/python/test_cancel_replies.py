"""Every request with an id is answered, a cancelled one too: queued or running in the sample
application when its client cancels it, it gets the error -32800 "request cancelled", once, and
the client's next request runs as usual."""

import json
import time

import vel as vel_module

CANCELLED = -32800
# Only to catch a request left waiting: the replies take milliseconds.
HANG_SECONDS = 30


def cancel(connection, request_id, as_object=False):
    params = {"id": request_id} if as_object else [request_id]
    connection.send(json.dumps(
        {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": params}).encode() + b"\n")


def replies_until(connection, last_id):
    """Every reply up to and including the one to `last_id`, by id; each id comes once."""
    seen = {}
    while True:
        reply = connection.reply()
        assert reply is not None, "the connection closed"
        assert reply["id"] not in seen, f"two replies: {seen[reply['id']]}, {reply}"
        seen[reply["id"]] = reply
        if reply["id"] == last_id:
            return seen


def test_a_cancelled_running_wait_and_queued_requests_are_each_answered_once(raw, vel):
    connection = raw()
    # The running one: a wait that would hold the task for ten minutes.
    connection.request("waitForWidget", ["Nope", 600000], 1)
    # Queued behind it: a pick that would run as long, and plain calls cancelled by both forms.
    connection.request("pickWidget", [600000], 2)
    connection.request("version", [], 3)
    connection.request("version", [], 4)
    started = time.monotonic()
    cancel(connection, 3)
    cancel(connection, 4, as_object=True)
    cancel(connection, 2)
    cancel(connection, 1)
    connection.request("version", [], 5)
    seen = replies_until(connection, 5)
    for request_id in (1, 2, 3, 4):
        reply = seen.get(request_id)
        assert reply is not None, f"request {request_id} got no reply: {seen}"
        assert reply["error"] == {"code": CANCELLED, "message": "request cancelled"}, reply
        assert "result" not in reply, reply
    assert seen[5]["result"]["protocol"] == 1
    # Nothing waited out the ten minutes (a hang bound only: the replies come in milliseconds).
    assert time.monotonic() - started < HANG_SECONDS


def test_a_cancellation_of_a_finished_request_gets_no_reply(raw, vel):
    connection = raw()
    connection.request("version", [], 1)
    assert connection.reply()["id"] == 1
    cancel(connection, 1)
    connection.request("version", [], 2)
    reply = connection.reply()
    assert reply["id"] == 2 and "result" in reply, reply


def test_the_client_goes_on_after_a_timed_out_call_is_answered_as_cancelled(vel):
    # The late cancellation error carries the old id: the client passes over it.
    try:
        vel.call("waitForWidget", "Nope", 600000, timeout=0.5)
    except vel_module.CallTimeout:
        pass
    else:
        raise AssertionError("the wait returned within its bound")
    assert vel.version(timeout=30)["protocol"] == 1
    assert vel.mouseLeftClick("MainWindow.NameEdit", timeout=30) is True
