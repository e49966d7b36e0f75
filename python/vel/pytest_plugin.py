"""pytest plugin: `-p vel.pytest_plugin` (or `addopts = -p vel.pytest_plugin` in an ini file).

Options: --vel-app "PROGRAM ARGS..." (the application, split like a shell line; else $VEL_APP,
else the ini setting vel_app), --vel-display :N (an existing display instead of a private Xvfb),
--vel-artifacts DIR (default vel-artifacts; used only if it is the tester's own folder that no
other user may write, else a fresh private folder is used and a warning says so),
--vel-artifacts-mode OCTAL (the kept files' mode, default 0600: the tester's alone),
--vel-scope function|module (one application per test, the default, or per module), --vel-timeout SECONDS (launch bound), --vel-wait MS (how long an action on a name waits for
its target; default 5000, 0 acts at once), --vel-window-manager on|off (a window manager on each
private display, the default, or a bare display).
The fixture `vel` is a launched, connected vel.Application. When a test fails, its screenshot,
the application's log and the reason of the last failed call are saved in its own folder under
the artifacts folder (the test's id made safe, and 8 hex digits of its hash) and named in the
JUnit report as properties. An application that crashes fails only its test, with its exit signal (unless marked vel_expect_exit). Under pytest-xdist each launch has its own X server.
"""

import argparse
import base64
import contextlib
import hashlib
import os
import re
import shlex
import shutil
import stat
import struct
import subprocess
import tempfile
import time
import warnings

import pytest

from . import _safefiles, _xshot
from .client import DEFAULT_WAIT_MS, ApplicationGone, CallTimeout, RpcError
from .launch import DEFAULT_TIMEOUT, launch

# Traces, videos and visual checks: their options and hooks live in a module of their own.
pytest_plugins = ["vel.evidence_plugin"]


def pytest_addoption(parser):
    group = parser.getgroup("vel", "Vel automation")
    group.addoption("--vel-app", dest="vel_app", default=None,
                    help="the application to launch, with its arguments (a shell-style line)")
    group.addoption("--vel-artifacts", dest="vel_artifacts", default="vel-artifacts",
                    help="folder for the screenshots, logs and reasons of failed tests")
    group.addoption("--vel-artifacts-mode", dest="vel_artifacts_mode", type=_file_mode,
                    default=_safefiles.FILE_MODE,
                    help="the mode of the kept files, in octal (default 0600; 0644 shares them "
                         "with every user for reading); their folders get the matching x bits")
    group.addoption("--vel-scope", dest="vel_scope", default="function",
                    choices=("function", "module"),
                    help="one application per test (function) or per module")
    group.addoption("--vel-timeout", dest="vel_timeout", type=float, default=DEFAULT_TIMEOUT,
                    help="seconds to wait for the application's automation socket")
    group.addoption("--vel-wait", dest="vel_wait", type=int, default=DEFAULT_WAIT_MS,
                    help="milliseconds an action on a name waits for its target to be there, "
                         "visible, enabled and not covered (0: act at once)")
    group.addoption("--vel-display", dest="vel_display", default=None,
                    help="run on this X display instead of a private Xvfb per application")
    group.addoption("--vel-window-manager", dest="vel_window_manager", default="on",
                    choices=("on", "off"),
                    help="run a window manager on each private display (on, the default), so "
                         "that windows are activated and maximized as on a desktop, or leave "
                         "the display bare (off)")
    parser.addini("vel_app", "the application to launch (as --vel-app; a relative program path "
                  "is taken from the ini file's folder)", default="")


def pytest_configure(config):
    config.addinivalue_line("markers", "vel_expect_exit: the test ends the application itself")
    # A wrong program is one usage error, not a launch failure in every test.
    if config.getoption("vel_app") or os.environ.get("VEL_APP") or config.getini("vel_app"):
        argv = _argv(config)
        if shutil.which(argv[0]) is None:
            raise pytest.UsageError(f"vel: no program {argv[0]!r} (from --vel-app, $VEL_APP or "
                                    f"the ini setting vel_app): not a path to a program, nor "
                                    f"on $PATH")


def _argv(config):
    line = config.getoption("vel_app") or os.environ.get("VEL_APP", "")
    from_ini = not line
    if from_ini:
        line = config.getini("vel_app")
    if not line:
        raise pytest.UsageError("the vel fixture needs --vel-app, $VEL_APP or the ini setting "
                                "vel_app")
    argv = shlex.split(line)
    if from_ini and config.inipath and not os.path.isabs(argv[0]) and os.sep in argv[0]:
        # A program path in the ini file is relative to that file.
        argv[0] = os.path.normpath(os.path.join(str(config.inipath.parent), argv[0]))
    return argv


def _scope(fixture_name, config):
    return config.getoption("vel_scope")


class _Launcher:
    """Keeps one launched application for the fixture's scope; launches again once it has ended,
    so that with one application per module a crash costs only the test it happened in."""

    def __init__(self, config):
        self._config = config
        self._stack = contextlib.ExitStack()
        self._app = None

    def current(self):
        if self._app is None or self._app.process.poll() is not None:
            self._stack.close()
            self._stack = contextlib.ExitStack()
            config = self._config
            self._app = self._stack.enter_context(
                launch(_argv(config), display=config.getoption("vel_display"),
                       timeout=config.getoption("vel_timeout"),
                       wait=config.getoption("vel_wait"),
                       window_manager=config.getoption("vel_window_manager") == "on"))
        return self._app

    def close(self):
        self._stack.close()
        self._app = None


@pytest.fixture(scope=_scope)
def _vel_launcher(request):
    launcher = _Launcher(request.config)
    yield launcher
    launcher.close()


@pytest.fixture
def vel(_vel_launcher):
    """A launched application with its automation server, as a connected client: a fresh one
    per test, or one per module with --vel-scope module (launched again after a crash)."""
    return _vel_launcher.current()


def _application_of(item):
    return getattr(item, "funcargs", {}).get("vel")


# A test's artifacts folder: this much of its readable id, and this many hex digits of the hash of
# the whole id, so that ids that read alike once made safe ("a/b", "a b") never share a folder.
ARTIFACT_NAME_CHARACTERS = 150
ARTIFACT_HASH_DIGITS = 8


def _safe_name(nodeid):
    readable = re.sub(r"[^A-Za-z0-9_.-]+", "_", nodeid).strip("_")[:ARTIFACT_NAME_CHARACTERS]
    digest = hashlib.sha256(nodeid.encode("utf-8", "surrogatepass")).hexdigest()
    digest = digest[:ARTIFACT_HASH_DIGITS]
    return f"{readable}-{digest}" if readable else digest


def _file_mode(text):
    try:
        mode = int(text, 8)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not an octal mode: {text!r}") from None
    if not 0 <= mode <= 0o777:
        raise argparse.ArgumentTypeError(f"a file mode is 0 to 0777, not {text}")
    if mode & 0o022:
        # Their folders would be writable by others too: anyone could replace what a test kept.
        raise argparse.ArgumentTypeError(f"{text}: kept files may be shared for reading only "
                                         f"(no write bit for the group or others)")
    return mode


class _Artifacts:
    """Where this run keeps what its tests leave: --vel-artifacts if it is the tester's own
    folder (made if missing), else a fresh private folder, below it when it is a sticky folder
    (nobody may rename our entries there), else in the temporary folder. Decided at first use,
    so that a run that keeps nothing makes nothing."""

    def __init__(self, config):
        self.asked = os.path.abspath(config.getoption("vel_artifacts"))
        self.file_mode = config.getoption("vel_artifacts_mode")
        self.folder_mode = _safefiles.folder_mode_for(self.file_mode)
        self._root = None

    def root(self):
        if self._root is None:
            try:
                self._root = _safefiles.make_folder(self.asked, self.folder_mode)
            except _safefiles.UnsafeFolder as error:
                self._root = self._private(self.asked, os.path.basename(self.asked) + "-",
                                           error.strerror, below=_sticky(self.asked))
        return self._root

    def _private(self, folder, prefix, why, below):
        fresh = tempfile.mkdtemp(prefix=prefix, dir=folder if below else None)
        os.chmod(fresh, self.folder_mode)
        warnings.warn(pytest.PytestWarning(f"vel: {why}; the artifacts are in {fresh} instead"))
        return fresh

    def folder(self, item):
        """The test's own folder, made (or checked) now."""
        root = self.root()
        path = item.stash.get(_TEST_FOLDER, None) or os.path.join(root, _safe_name(item.nodeid))
        try:
            _safefiles.make_folder(path, self.folder_mode)
        except _safefiles.UnsafeFolder as error:
            # The root passed its check: only the tester (or, in a sticky root, another user
            # who made the name first) can have put this there; a fresh name below it is safe.
            path = self._private(root, _safe_name(item.nodeid) + "-", error.strerror,
                                 below=True)
        item.stash[_TEST_FOLDER] = path
        return path


def _sticky(folder):
    """Whether folder is a real folder with the sticky bit, ours or root's: nobody may rename or
    remove what another user made in it."""
    try:
        status = os.lstat(folder)
    except OSError:
        return False
    return bool(stat.S_ISDIR(status.st_mode) and status.st_mode & stat.S_ISVTX
                and status.st_uid in (0, os.geteuid()))


_ARTIFACTS = pytest.StashKey()
_TEST_FOLDER = pytest.StashKey()


def artifacts(config):
    """The run's artifacts place (an _Artifacts)."""
    if _ARTIFACTS not in config.stash:
        config.stash[_ARTIFACTS] = _Artifacts(config)
    return config.stash[_ARTIFACTS]


# How long the artifacts may wait for an application that still answers: a hung one must not
# hold the run.
ARTIFACT_CALL_SECONDS = 3.0


def _screenshot(app):
    """PNG bytes of the screen with the pointer marked, from the X server itself (so that an
    application that does not answer has one too); else the application's own; else None."""
    display = getattr(app, "display", None)
    if display:
        try:
            return _xshot.screenshot_of_display(display, getattr(app, "environment", None))
        except (OSError, subprocess.SubprocessError, ValueError, struct.error):
            pass
    if app.process.poll() is not None:
        return None
    try:
        encoded = app.call("screenshot", strict=False, timeout=ARTIFACT_CALL_SECONDS)
    except (ApplicationGone, CallTimeout, RpcError, OSError):
        return None
    return base64.b64decode(encoded) if encoded else None


def _save_artifacts(item, app):
    place = artifacts(item.config)
    folder = place.folder(item)
    mode = place.file_mode
    # A call the test was still waiting for (it hung): the application is told to give it up.
    hung = app.cancel_outstanding()
    # The reason of this client's last call, as its reply carried it: no other client's.
    reason = app.last_reason
    if hung is not None:
        waited = time.monotonic() - hung["start"]
        arguments = ", ".join(repr(p) for p in hung["params"])
        reason = (f"{hung['method']}({arguments}) had no reply after {waited:.1f} s"
                  + (f"; the call before it: {reason}" if reason else ""))
    saved = []
    log_path = _safefiles.write_artifact(os.path.join(folder, "application.log"), app.log(), mode)
    saved.append(("vel_log", log_path))
    png = _screenshot(app)
    if png:
        shot = _safefiles.write_artifact(os.path.join(folder, "screenshot.png"), png, mode)
        saved.append(("vel_screenshot", shot))
    if reason:
        reason_path = _safefiles.write_artifact(os.path.join(folder, "last-failure-reason.txt"),
                                                reason + "\n", mode)
        saved.append(("vel_last_failure_reason", reason_path))
    return saved


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when != "call":
        return
    app = _application_of(item)
    if app is None:
        return
    ended = app.exit_description(wait=0.2 if report.failed else 0)
    expected = item.get_closest_marker("vel_expect_exit") is not None
    if ended is not None and not report.failed and not expected:
        # The application crashed under a test that did not notice: that test fails.
        report.outcome = "failed"
        report.longrepr = f"the application ended during the test with {ended}"
    if not report.failed:
        return
    if ended is not None:
        report.sections.append(("vel", f"the application ended with {ended}"))
    saved = _save_artifacts(item, app)
    item.user_properties.extend(saved)
    report.user_properties.extend(saved)
    report.sections.append(("vel artifacts", "\n".join(f"{k}: {v}" for k, v in saved)))
