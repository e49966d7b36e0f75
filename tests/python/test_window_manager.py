"""The window manager of the private display: activation after a dialog, maximizing and placing
as on a desktop, no key combination taken from the application, and nothing left running; and
the bare display when it is turned off (vel.launch, run_with_xvfb.sh, scripts/lib/xvfb.sh)."""

import importlib
import os
import signal
import subprocess
import time

import pytest

import vel
from vel.xdisplay import Display

from conftest import WAIT_SECONDS, event_log, wait_until

# vel.launch is the function; its module holds the manager's configuration.
launch_module = importlib.import_module("vel.launch")

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUN_WITH_XVFB = os.path.join(REPO, "tests", "support", "run_with_xvfb.sh")
SHELL_CONFIG = os.path.join(REPO, "scripts", "lib", "openbox-rc.xml")
# The manager's check property on the root window, as xprop prints it when it is set.
MANAGED = "window id"
# A killed run_with_xvfb.sh is cleaned up by its watcher, which looks once a second: an idle
# run takes about that; the bound only catches a watcher that never acts.
WATCHER_SECONDS = 20.0
SCRIPT_SECONDS = 60.0
# What the sample application logs when its Ctrl+S action fires.
SAVED = "triggered:Save"


def _environ(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as file:
            return dict(entry.split(b"=", 1) for entry in file.read().split(b"\0") if b"=" in entry)
    except OSError:
        return {}


def _holders_of(xauthority):
    """The processes whose XAUTHORITY is this cookie file: what still talks to that display."""
    wanted = os.fsencode(xauthority)
    return [int(pid) for pid in os.listdir("/proc")
            if pid.isdigit() and _environ(pid).get(b"XAUTHORITY") == wanted]


def _managers_holding(xauthority):
    """The window managers among them. (The test launcher's watcher and its sleep carry the
    cookie too, for up to its one-second look after the launcher ended.)"""
    def program(pid):
        try:
            return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
        except OSError:
            return None
    return [pid for pid in _holders_of(xauthority)
            if program(pid) == launch_module.WINDOW_MANAGER]


def _root_check_property(display, xauthority):
    done = subprocess.run(["xprop", "-display", display, "-root", "_NET_SUPPORTING_WM_CHECK"],
                          env={"PATH": os.environ["PATH"], "XAUTHORITY": xauthority},
                          capture_output=True, text=True, timeout=WAIT_SECONDS)
    return done.stdout


def _screen(app):
    with Display(app.display, app.xauthority) as display:
        return display.width, display.height


def test_the_configuration_is_the_shell_scripts_one():
    # An installed package has no scripts/ beside it, so the launcher carries its own copy.
    with open(SHELL_CONFIG, encoding="utf-8") as file:
        assert launch_module.WINDOW_MANAGER_CONFIG == file.read()


def test_the_manager_holds_the_displays_cookie_and_ends_with_the_launch(sample_app_argv):
    with vel.launch(sample_app_argv, window_manager=True) as app:
        manager = app.window_manager
        assert manager is not None and manager.poll() is None
        assert os.path.basename(manager.args[0]) == launch_module.WINDOW_MANAGER
        assert _environ(manager.pid).get(b"XAUTHORITY") == os.fsencode(app.xauthority)
        assert MANAGED in _root_check_property(app.display, app.xauthority)
        xauthority = app.xauthority
    assert manager.poll() is not None, "the window manager was ended"
    assert _holders_of(xauthority) == []


def test_without_the_manager_the_display_is_bare(sample_app_argv):
    with vel.launch(sample_app_argv, window_manager=False) as app:
        assert app.window_manager is None
        assert MANAGED not in _root_check_property(app.display, app.xauthority)
        assert _holders_of(app.xauthority) == [app.pid]


@pytest.mark.parametrize("window_manager", [True, False], ids=["managed", "bare"])
def test_the_main_window_is_placed_and_maximized_only_by_the_manager(sample_app_argv,
                                                                     window_manager):
    with vel.launch(sample_app_argv, window_manager=window_manager) as app:
        width, height = _screen(app)
        frame = app.widgetProperty("MainWindow", "frameGeometry")
        if window_manager:
            # Placed as on a desktop, in the middle: it was taken before the application came.
            assert abs(frame["x"] - (width - frame["width"]) // 2) <= 1, frame
            assert abs(frame["y"] - (height - frame["height"]) // 2) <= 1, frame
        else:
            assert (frame["x"], frame["y"]) == (0, 0)
        # On a bare display nothing acts on the request, and the call says so.
        assert app.maximizeAppMainWindow(strict=False) is window_manager
        if not window_manager:
            assert "did not fill its screen" in app.last_reason
        if window_manager:
            # The frame covers the screen (Qt may count a border pixel around it on each side).
            def covers(frame):
                return (frame["x"] <= 0 and frame["y"] <= 0 and
                        frame["x"] + frame["width"] >= width and
                        frame["y"] + frame["height"] >= height and
                        frame["width"] <= width + 2 and frame["height"] <= height + 8)
            assert wait_until(
                lambda: covers(app.widgetProperty("MainWindow", "frameGeometry"))), \
                app.widgetProperty("MainWindow", "frameGeometry")
            inside = app.targetGeometry("MainWindow")
            assert inside["width"] == width and 0 < inside["height"] < height
        else:
            # Nothing on a bare display acts on the request.
            assert app.widgetProperty("MainWindow", "frameGeometry") == frame


def _close_the_later_dialog(app):
    app.mouseLeftClick("MainWindow.LaterButton")
    app.mouseLeftClick("LaterDialog.CloseButton")
    app.expect("LaterDialog").to_be_hidden()


def test_after_a_dialog_closes_the_main_window_has_the_keys_again(sample_app_argv):
    with vel.launch(sample_app_argv, window_manager=True) as app:
        _close_the_later_dialog(app)
        assert app.waitForProperty("MainWindow", "isActiveWindow", True, int(WAIT_SECONDS * 1000))
        app.keySequence("Ctrl+S")
        assert wait_until(lambda: SAVED in event_log(app)), event_log(app)


def test_on_a_bare_display_keys_after_a_dialog_have_no_window(sample_app_argv):
    # Nothing gives the focus back: the keys are refused instead of going nowhere.
    with vel.launch(sample_app_argv, window_manager=False) as app:
        _close_the_later_dialog(app)
        with pytest.raises(vel.ActionFailed,
                           match="no window of the application has the keyboard focus"):
            app.keySequence("Ctrl+S")
        assert SAVED not in event_log(app)


# Combinations that the manager's built-in configuration binds: close the window, switch to
# another desktop (which hides the window).
@pytest.mark.parametrize("combination", ["Alt+F4", "Ctrl+Alt+Right"])
def test_the_manager_takes_no_key_combination(sample_app_argv, combination):
    with vel.launch(sample_app_argv, window_manager=True) as app:
        app.keySequence(combination)
        # Keys sent after it reach the main window, so it is still shown and has the focus.
        app.keySequence("Ctrl+S")
        assert wait_until(lambda: SAVED in event_log(app)), event_log(app)
        assert app.widgetProperty("MainWindow", "visible") is True
        assert app.process.poll() is None


def _run_with_xvfb(extra_environment, command):
    environment = dict(os.environ)
    environment.pop("VEL_WINDOW_MANAGER", None)
    environment.update(extra_environment)
    return subprocess.Popen(["bash", RUN_WITH_XVFB] + command, env=environment,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


# Prints the cookie file, then whether a manager has taken the display.
_PROBE = ["bash", "-c", 'printf "cookie %s\\n" "$XAUTHORITY"; '
          'xprop -root _NET_SUPPORTING_WM_CHECK']


def _cookie_of(output):
    return next(line.split(" ", 1)[1] for line in output.splitlines() if line.startswith("cookie "))


@pytest.mark.parametrize("setting,managed", [({}, False), ({"VEL_WINDOW_MANAGER": "on"}, True),
                                             ({"VEL_WINDOW_MANAGER": "off"}, False)],
                         ids=["default", "on", "off"])
def test_the_test_launcher_runs_the_manager_only_when_told(setting, managed):
    script = _run_with_xvfb(setting, _PROBE)
    output, _ = script.communicate(timeout=SCRIPT_SECONDS)
    assert script.returncode == 0, output
    assert (MANAGED in output) is managed, output
    assert _managers_holding(_cookie_of(output)) == []


def test_the_test_launcher_refuses_an_unknown_setting():
    script = _run_with_xvfb({"VEL_WINDOW_MANAGER": "maybe"}, ["true"])
    output, _ = script.communicate(timeout=SCRIPT_SECONDS)
    assert script.returncode != 0
    assert "VEL_WINDOW_MANAGER is on or off" in output


def test_a_killed_test_launcher_leaves_no_manager():
    # A runner's timeout kills the script outright: its watcher must stop the manager too.
    script = _run_with_xvfb({"VEL_WINDOW_MANAGER": "on"},
                            ["bash", "-c", 'printf "cookie %s\\n" "$XAUTHORITY"; '
                             'exec sleep 600'])
    try:
        lines = []
        for line in script.stdout:
            lines.append(line)
            if line.startswith("cookie "):
                break
        cookie = _cookie_of("".join(lines))
        assert _managers_holding(cookie), "no window manager ran"
        script.send_signal(signal.SIGKILL)
        script.wait(timeout=SCRIPT_SECONDS)
        assert wait_until(lambda: _managers_holding(cookie) == [], WATCHER_SECONDS), \
            _managers_holding(cookie)
    finally:
        if script.poll() is None:
            script.kill()
        script.wait()
        script.stdout.close()
