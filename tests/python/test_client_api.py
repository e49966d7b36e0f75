"""The client as a tester meets it: failures raise with their own reason, each client has its
reasons, actions wait for their targets, and one description of the API (the server's) gives
the signatures, the stub and the README's table, with every count and time bounded."""

import inspect
import os
import subprocess
import threading
import time

import pytest

import vel as vel_module
from vel import _api, _generate

from conftest import event_log, wait_until


def test_failure_values_raise_with_the_call_and_its_reason(vel):
    with pytest.raises(vel_module.ActionFailed) as caught:
        vel.mouseLeftClick("MainWindow.NameEditt", wait=0)
    assert isinstance(caught.value, AssertionError)
    message = str(caught.value)
    assert message.startswith("mouseLeftClick('MainWindow.NameEditt') failed: ")
    assert 'node "NameEditt" matched nothing' in message
    assert caught.value.reason == vel.last_reason and caught.value.result is False
    # Raw results per call, and per client.
    assert vel.mouseLeftClick("MainWindow.NameEditt", wait=0, strict=False) is False
    raw = vel_module.Client(vel.path, strict=False, wait=0)
    try:
        assert raw.mouseLeftClick("MainWindow.NameEditt") is False
        assert raw.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo") == "False"
        assert raw.subMenuBarSelect("File.NoSuchItem") == -3
        assert raw.fullyResolveNameToWidget("MainWindow.Nothing") is None
    finally:
        raw.close()


@pytest.mark.parametrize("call, meaning", [
    (lambda app: app.subMenuBarSelect("File.NoSuchItem"), "an item was not found in its menu"),
    (lambda app: app.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Nothing"), "Nothing"),
    (lambda app: app.fullyResolveNameToWidget("MainWindow.Nothing"), 'node "Nothing"'),
    (lambda app: app.widgetProperty("MainWindow.NameEdit", "noSuchProperty"), "noSuchProperty"),
    (lambda app: app.waitForWidget("MainWindow.NeverThere", 50), "within 50 ms"),
])
def test_each_kind_of_failure_value_raises_with_its_meaning(vel, call, meaning):
    with pytest.raises(vel_module.ActionFailed, match=meaning):
        call(vel)


def test_menu_states_are_bools(vel):
    assert vel.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo") is False
    assert vel.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Uppercase") is True
    assert vel.IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap") is True


def test_each_client_gets_its_own_reason(vel):
    other = vel_module.Client(vel.path)
    try:
        assert vel.waitForWidget("Nope", 300, strict=False) is False
        mine = vel.last_reason
        assert 'waitForWidget("Nope")' in mine
        # Another connection's calls, a success and a failure, change nothing of ours.
        assert other.version()["protocol"] == 1
        assert other.waitForWidget("MainWindow.NameEdit") is True
        assert other.mouseLeftClick("Elsewhere", wait=0, strict=False) is False
        assert vel.lastFailureReason() == mine
        assert "Elsewhere" in other.lastFailureReason()
        # A success clears only its own client's reason.
        assert other.waitForWidget("MainWindow.NameEdit") is True
        assert other.lastFailureReason() == "" and vel.lastFailureReason() == mine
    finally:
        other.close()


def test_an_action_waits_for_its_late_target(vel):
    # The dialog opens a while after the click: the click on its button waits for it.
    vel.mouseLeftClick("MainWindow.LaterButton")
    vel.mouseLeftClick("LaterDialog.CloseButton")
    assert vel.waitForWidgetGone("LaterDialog", 5000)
    # wait=0 acts at once, and fails at once when the target is not there yet.
    vel.mouseLeftClick("MainWindow.LaterButton")
    started = time.monotonic()
    with pytest.raises(vel_module.ActionFailed, match="LaterDialog"):
        vel.mouseLeftClick("LaterDialog.CloseButton", wait=0)
    assert time.monotonic() - started < 2.0
    vel.mouseLeftClick("LaterDialog.CloseButton")


def test_the_wait_names_what_was_missing_and_respects_its_bound(vel):
    started = time.monotonic()
    with pytest.raises(vel_module.ActionFailed) as caught:
        vel.mouseClick("MainWindow.Missing", "left", 1, wait=300)
    assert 0.25 < time.monotonic() - started < 5
    assert "mouseClick('MainWindow.Missing', 'left', 1) failed" in str(caught.value)
    assert "not ready for an action within 300 ms: no visible target" in str(caught.value)
    assert 'node "Missing" matched nothing' in str(caught.value)


def test_an_action_waits_while_another_applications_window_covers_its_target(sample_app_argv):
    helper = os.path.join(os.path.dirname(sample_app_argv[0]), "vel_foreign_window")
    if not os.path.exists(helper):
        pytest.skip("vel_foreign_window is built with the end-to-end tests")
    # A bare display: a window manager raises the application's frame over the cover whenever
    # it activates the window, and the cover would not stay on top.
    with vel_module.launch(sample_app_argv, window_manager=False) as vel:
        _click_while_covered(vel, helper)


def _click_while_covered(vel, helper):
    rect = vel.targetGeometry("MainWindow.NameEdit")
    env = dict(os.environ, DISPLAY=vel.display)
    if vel.xauthority:
        env["XAUTHORITY"] = vel.xauthority
    cover = subprocess.Popen(
        [helper] + [str(v) for v in (rect["x"] - 10, rect["y"] - 10, rect["width"] + 20,
                                     rect["height"] + 20)],
        stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
    try:
        assert cover.stdout.readline().strip() == "ready"
        with pytest.raises(vel_module.ActionFailed) as caught:
            vel.mouseLeftClick("MainWindow.NameEdit", wait=300)
        # The same words as the action's own check: what is on top at the point it aims at.
        assert "of another application, not the window of" in str(caught.value), str(caught.value)
        # The cover goes while the click waits: the click then goes through.
        threading.Timer(0.5, cover.stdin.close).start()
        vel.mouseLeftClick("MainWindow.NameEdit")
        assert cover.wait(10) == 0
        assert "button" not in cover.stdout.read(), "the cover was clicked"
    finally:
        if cover.poll() is None:
            cover.kill()
            cover.wait()


def test_signatures_have_names_defaults_and_docstrings(vel):
    signature = inspect.signature(vel_module.Client.keyType)
    assert list(signature.parameters)[:3] == ["self", "text", "keypad"]
    assert signature.parameters["keypad"].default is False
    assert "Type `text`" in vel_module.Client.keyType.__doc__
    assert "wait" in inspect.signature(vel_module.Client.mouseLeftClick).parameters
    assert inspect.signature(vel_module.Client.mouseClick).parameters["button"].default == "left"
    vel.mouseLeftClick("MainWindow.NameEdit")
    assert vel.keyType("hi") is True
    assert vel.keyType(text="!", keypad=False) is True
    assert vel.waitForProperty("MainWindow.NameEdit", "text", "hi!", timeout_ms=5000)
    # A keyword given after one left out sends the default of the one left out.
    assert vel.mouseClick("MainWindow.'Apply'", count=1) is True
    assert wait_until(lambda: "clicked:ApplyButton" in event_log(vel))
    with pytest.raises(TypeError):
        vel.keyType()


def test_wrong_parameters_name_the_parameter_and_the_type_it_wanted(vel):
    cases = [
        (("keyType", 5), "parameter 1 (text) must be text", "text", "text"),
        (("keyType", "a", "no"), "parameter 2 (keypad) must be boolean", "keypad", "boolean"),
        (("mouseClick", "A", "up"), "parameter 2 (button) must be button", "button", "button"),
        (("keyDelete",), "parameter 1 (count) is missing", "count", None),
    ]
    for (method, *params), message, parameter, wanted in cases:
        with pytest.raises(vel_module.RpcError) as caught:
            vel.call(method, *params)
        assert caught.value.code == -32602
        assert message in caught.value.message, caught.value.message
        assert caught.value.data["parameter"] == parameter
        assert caught.value.data.get("wanted") == wanted


def test_counts_times_and_names_over_the_socket_are_bounded(vel):
    far = {"x": 100000, "y": 10}
    cases = [
        (("yieldToTaskScheduler", 2**31 - 1), "count", "over its bound 100000"),
        (("keyDelete", 2**31 - 1), "count", "over its bound 10000"),
        (("mouseClick", "A", "left", 30000), "count", "over its bound 100"),
        (("waitForWidget", "A", 600001), "timeout_ms", "over its bound 600000"),
        (("activateWindow", "A", 10**9), "timeout_ms", "over its bound 600000"),
        (("pickWidget", 600001), "timeout_ms", "over its bound 600000"),
        (("Vel_MouseDevice.walk", {"x": 0, "y": 0}, far, False), "to_point",
         "on none of the screens"),
        (("waitForWidget", "A" * (64 * 1024 + 1), 0), "name", "over its bound 65536"),
    ]
    for (method, *params), parameter, message in cases:
        started = time.monotonic()
        with pytest.raises(vel_module.RpcError) as caught:
            vel.call(method, *params)
        assert time.monotonic() - started < 2.0, method
        assert caught.value.code == -32602
        assert caught.value.data["parameter"] == parameter
        assert message in caught.value.message, caught.value.message
    # A name just under the bound is resolved, and quickly.
    started = time.monotonic()
    assert vel.waitForWidget("A" * (60 * 1024), 0, strict=False) is False
    assert time.monotonic() - started < 2.0


def test_the_description_stub_client_and_readme_match_the_server(vel):
    described = vel.methods()
    assert described == _api.METHODS, "python3 -m vel._generate -- build/bin/vel_sample_app"
    for path, text in _generate.expected_files(described).items():
        with open(path, encoding="utf-8") as written:
            assert written.read() == text, f"{path} differs from the server's description"
    for entry in described:
        name = entry["name"]
        owner = vel_module.Client
        if "." in name:
            owner = vel_module.client.DEVICE_CLASSES[name.partition(".")[0]]
            name = name.partition(".")[2]
        method = getattr(owner, name)
        assert inspect.signature(method) == vel_module.client.signature_of(entry["name"])
        assert entry["summary"] in method.__doc__
    for entry in described:
        assert entry["summary"] and entry["parameters"] is not None
        for parameter in entry["parameters"]:
            assert parameter["name"] and parameter["type"]


def test_observers_are_told_of_every_call(vel):
    seen = []
    vel.observers.append(lambda *told: seen.append(told))
    vel.version()
    with pytest.raises(vel_module.ActionFailed):
        vel.mouseLeftClick("Nowhere", wait=0)
    methods = [told[0] for told in seen]
    assert methods == ["version", "mouseLeftClick"]
    method, params, start, duration, result, reason, error = seen[1]
    assert params == ["Nowhere"] and result is False and "Nowhere" in reason
    assert isinstance(error, vel_module.ActionFailed) and 0 <= duration < 5 and start > 0
    # An action's wait for its target is part of the action's step, with the wait's reason.
    seen.clear()
    with pytest.raises(vel_module.ActionFailed):
        vel.mouseLeftClick("Nowhere", wait=300)
    assert [told[0] for told in seen] == ["mouseLeftClick"]
    assert seen[0][3] >= 0.3 and "Nowhere" in seen[0][5]
