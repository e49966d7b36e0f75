"""The sample application with its obstacles window (--obstacles): a modal settings dialog over
the main window, a completer popup, fields below the fold, over-wide list items, a narrow combo
popup. Its event log also names the widget that every real press and key press reached
("press:<name>", "key:<name>") and where the focus went ("focus:<name>").

A test module takes the fixture and the helpers with
`from obstacles_support import obstacles, log_mark, log_since`."""

import contextlib

import pytest

from conftest import event_log
from vel import launch

OBSTACLES_ARGUMENT = "--obstacles"


# How long the main window may take to become active at the start (a hang bound only).
ACTIVE_MS = 30000


@contextlib.contextmanager
def launch_with_argument(sample_app_argv, config, argument):
    """The sample application started with `argument`, under the plugin's display, launch
    bound and wait, given once its main window is active: until then the application asks for
    that, and a click on its other window would lose the focus again."""
    with launch(sample_app_argv + [argument], display=config.getoption("vel_display"),
                timeout=config.getoption("vel_timeout"), wait=config.getoption("vel_wait")) as app:
        app.waitForProperty("MainWindow", "isActiveWindow", True, ACTIVE_MS)
        yield app


@pytest.fixture
def obstacles(sample_app_argv, request):
    """The sample application with its obstacles window, as a connected client."""
    with launch_with_argument(sample_app_argv, request.config, OBSTACLES_ARGUMENT) as app:
        yield app


def log_mark(app):
    """Where the event log ends now: pass it to log_since after an action."""
    return len(event_log(app))


def log_since(app, mark):
    """The event-log entries after the first `mark` of them."""
    return event_log(app)[mark:]
