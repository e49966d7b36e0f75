"""expect() with each matcher, passing and failing with its message; and a request whose client
gave up (its bound, a cancellation, its connection closing) ends in the application at once."""

import re
import threading
import time

import pytest

import vel as vel_module
from conftest import RawConnection


def test_each_expectation_passes(vel):
    vel.mouseLeftClick("MainWindow.NameEdit")
    vel.keyType("hello 42")
    app = vel.expect("MainWindow.NameEdit")
    app.to_be_visible().to_be_enabled().to_have_text("hello 42")
    app.to_have_text(re.compile(r"o \d+$")).to_have_text(re.compile("HELLO", re.IGNORECASE))
    app.to_have_property("cursorPosition", 8).to_have_property("readOnly", False)
    vel_module.expect(vel, "MainWindow.NeverThere").to_be_hidden(timeout=0)
    # The late dialog: the expectation waits for it, and for it to go.
    vel.mouseLeftClick("MainWindow.LaterButton")
    vel.expect("LaterDialog").to_be_visible()
    vel.mouseLeftClick("LaterDialog.CloseButton")
    vel.expect("LaterDialog").to_be_hidden()


@pytest.mark.parametrize("check, shown", [
    (lambda e: e.to_have_text("nope", timeout=200),
     "to_have_text('nope') did not hold within 200 ms: last seen text = 'typed'"),
    (lambda e: e.to_have_text(re.compile(r"^\d"), timeout=100),
     "last seen text = 'typed'; waitForPropertyMatch(\"MainWindow.NameEdit\"): property "
     "\"text\" was \"typed\" after 100 ms, which does not match /^\\d/"),
    (lambda e: e.to_be_disabled(timeout=100), "last seen enabled = True"),
    (lambda e: e.to_be_hidden(timeout=100), "visible = True, enabled = True; waitForWidgetGone"),
    (lambda e: e.to_have_property("maxLength", 3, timeout=100),
     'maxLength = 100000; waitForProperty("MainWindow.NameEdit"): property "maxLength" was '
     '100000 after 100 ms, not 3'),
])
def test_each_expectation_fails_with_the_last_value_and_the_reason(vel, check, shown):
    vel.mouseLeftClick("MainWindow.NameEdit")
    vel.keyType("typed")
    vel.expect("MainWindow.NameEdit").to_have_text("typed")
    started = time.monotonic()
    with pytest.raises(vel_module.ExpectationFailed) as caught:
        check(vel.expect("MainWindow.NameEdit"))
    assert isinstance(caught.value, AssertionError)
    assert shown in str(caught.value), str(caught.value)
    assert time.monotonic() - started < 5


def test_visible_fails_on_a_missing_widget_naming_it(vel):
    with pytest.raises(vel_module.ExpectationFailed) as caught:
        vel.expect("MainWindow.Missing", timeout=100).to_be_visible()
    assert "last seen no widget" in str(caught.value)
    assert 'node "Missing" matched nothing' in str(caught.value)


def test_a_count_counts_what_a_selector_matches_and_waits_for_it(vel):
    buttons = "MainWindow.Form.QPushButton{enabled=true}"
    assert vel.widgetCount(buttons) == 4
    for name, count in [(buttons + "[1]", 1), ("MainWindow.NameEdit", 1),
                        ("MainWindow.Missing", 0), ("QLabel{text~='frame range'}", 0)]:
        vel.expect(name).to_have_count(count, timeout=0)
    # A window that comes later: the count waits for it, and for it to go.
    later = "QDialog{windowTitle='Opened later'}"
    vel.expect(later).to_have_count(0, timeout=0)
    vel.mouseLeftClick("MainWindow.LaterButton")
    vel.expect(later).to_have_count(1)
    vel.mouseLeftClick("LaterDialog.CloseButton")
    vel.expect(later).to_have_count(0)
    with pytest.raises(vel_module.ExpectationFailed) as caught:
        vel.expect(buttons, timeout=100).to_have_count(3)
    assert ("to_have_count(3) did not hold within 100 ms: last seen count = 4; "
            'waitForWidgetCount("%s"): 4 targets after 100 ms, not 3' % buttons
            in str(caught.value)), str(caught.value)
    with pytest.raises(vel_module.RpcError, match=r"parameter 2 \(count\).*1000"):
        vel.waitForWidgetCount(buttons, 1001, 0)


def test_a_timed_out_call_is_cancelled_and_the_next_runs_at_once(vel):
    started = time.monotonic()
    with pytest.raises(vel_module.CallTimeout):
        vel.call("waitForWidget", "Nope", 600000, timeout=0.5)
    assert vel.mouseLeftClick("MainWindow.NameEdit", timeout=5) is True
    assert time.monotonic() - started < 3.0


def test_a_cancellation_ends_a_long_wait_and_drops_a_queued_request(raw, vel):
    connection = raw()
    connection.request("waitForWidget", ["Nope", 600000], 1)
    connection.request("pickWidget", [600000], 2)
    connection.request("version", [], 3)
    started = time.monotonic()
    connection.send(b'{"jsonrpc": "2.0", "method": "$/cancelRequest", "params": [2]}\n')
    connection.send(b'{"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 1}}\n')
    # The wait ends whether it had started or not, and the pick never runs: both are answered
    # as cancelled; the version's reply comes at once either way.
    while True:
        reply = connection.reply()
        assert reply["id"] in (1, 2, 3), reply
        if reply["id"] == 3:
            break
        assert reply["error"]["code"] == -32800, reply
    assert time.monotonic() - started < 3.0


def test_a_closed_connection_ends_its_wait_and_its_queue_is_dropped(vel):
    leaving = RawConnection(vel.path)
    leaving.request("waitForWidget", ["Nope", 600000], 1)
    leaving.request("yieldToTaskScheduler", [100000], 2)
    leaving.request("pickWidget", [600000], 3)
    started = time.monotonic()
    leaving.close()
    assert vel.version(timeout=5)["protocol"] == 1
    assert time.monotonic() - started < 3.0


def test_a_pick_in_another_thread_is_cancelled_by_its_bound(vel):
    other = vel_module.Client(vel.path)
    outcome = []

    def pick():
        try:
            other.call("pickWidget", 600000, timeout=0.5)
        except vel_module.CallTimeout as error:
            outcome.append(error)

    worker = threading.Thread(target=pick)
    worker.start()
    worker.join(10)
    other.close()
    assert outcome, "the pick ran into its client's bound"
    started = time.monotonic()
    assert vel.isSlowdownFlagOn(timeout=5) is False
    assert time.monotonic() - started < 2.0
