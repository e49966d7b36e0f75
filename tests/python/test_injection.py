"""An application that does not link the server, driven through the injection library."""

import os
import shutil
import subprocess

import pytest

import vel
from vel.launch import _injection_library


def _links_the_built_qt(program):
    """The injection library loads only into a program of its own Qt major (VEL_QT_MAJOR)."""
    major = os.environ.get("VEL_QT_MAJOR", "5")
    try:
        linked = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    except OSError:
        return False
    return f"libQt{major}Widgets" in linked


def _instrumented(library):
    """A sanitizer build's library cannot be preloaded into a program built without one."""
    linked = subprocess.run(["ldd", library], capture_output=True, text=True).stdout
    return any(runtime in linked for runtime in ("libasan", "libtsan", "libubsan"))


_FEATHERPAD = shutil.which("featherpad")
_LIBRARY = _injection_library(dict(os.environ))
pytestmark = [
    pytest.mark.skipif(_FEATHERPAD is None, reason="featherpad is installed by scripts/setup"),
    pytest.mark.skipif(_FEATHERPAD is not None and not _links_the_built_qt(_FEATHERPAD),
                       reason="featherpad is not a program of the Qt this build uses"),
    pytest.mark.skipif(not _LIBRARY, reason="no injection library built"),
    pytest.mark.skipif(bool(_LIBRARY) and _instrumented(_LIBRARY),
                       reason="a sanitizer build's injection library needs its runtime first"),
]


def test_an_unmodified_editor_is_driven_through_the_injection(tmp_path):
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}
    with vel.launch(["featherpad"], env=env, inject=True) as app:
        assert app.version()["protocol"] == 1
        assert app.activateWindow("FPwin", 5000), app.lastFailureReason()
        assert app.keyType("typed from Python", False)
        # The editor's own sign that text arrived: its window title marks the document modified.
        assert app.waitForProperty("FPwin", "windowTitle", "*Untitled", 5000), \
            app.widgetProperty("FPwin", "windowTitle")
        # A menu built in a form designer, by its object names.
        assert app.menuBarSelect("menuBar", "menuEdit.actionSelectAll"), app.lastFailureReason()
        assert app.widgetProperty("statusLabel", "text")


def test_an_action_that_ends_the_application_answers_and_the_next_call_is_told(tmp_path):
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}
    with vel.launch(["featherpad"], env=env, inject=True) as app:
        app.activateWindow("FPwin", 5000)
        # The menu item's handler quits the program: the selection still gets its reply.
        assert app.menuBarSelect("menuBar", "menuFile.actionQuit") is True
        with pytest.raises(vel.ApplicationGone, match="exit status 0"):
            app.version()
