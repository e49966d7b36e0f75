"""An application that does not link the server, driven through the injection library."""

import shutil

import pytest

import vel

pytestmark = pytest.mark.skipif(shutil.which("featherpad") is None,
                                reason="featherpad is installed by scripts/setup")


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
