"""The showcase in Python: the families of the C++ showcase, driven from outside the process.

Each test gets a freshly launched sample application (the `vel` fixture of vel.pytest_plugin),
calls the toolkit through the automation socket and checks what the application shows.
"""

import time

WAIT_SECONDS = 10.0
SENTENCE = "Vel Toolkit types this: über €uro 中文!"


def logged(app, event):
    """True once the application has logged `event`; a click's effect may still be on its way."""
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if event in (app.widgetProperty("MainWindow", "eventLog") or []):
            return True
        time.sleep(0.02)
    return False


def test_typing(vel):
    assert vel.mouseLeftClick("MainWindow.NameEdit")
    assert vel.keyType(SENTENCE, False)
    assert vel.waitForProperty("MainWindow.NameEdit", "text", SENTENCE, 5000)
    assert vel.keyAccel("Ctrl+s") and logged(vel, "triggered:Save")
    assert vel.keyPressAndRelease("Key_Return", False) and logged(vel, "clicked:OkButton")


def test_pointer(vel):
    assert vel.mouseLeftClick("MainWindow.'Apply'") and logged(vel, "clicked:ApplyButton")
    assert vel.revealWidget("MainWindow.RevealButton")
    assert vel.waitForProperty("MainWindow.DetailsPanel", "visible", True, 5000)
    assert vel.mouseRightClick("MainWindow.ContextArea")
    assert vel.waitForWidget("ContextMenu.Copy", 5000)
    assert vel.mouseLeftClick("ContextMenu.Copy") and logged(vel, "triggered:Copy")


def test_menus(vel):
    assert vel.menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG")
    assert logged(vel, "triggered:PNG")
    assert vel.subMenuBarSelect("File.Export.PlainText") == 0
    assert logged(vel, "triggered:PlainText")
    assert vel.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo") == "False"
    assert vel.IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap") == "True"
    assert vel.contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Delete")
    assert logged(vel, "triggered:Delete")


def test_drag_and_tree(vel):
    vel.dragAndDrop("MainWindow.ClipList", "MainWindow.BinList", {"x": 0, "y": 0}, False)
    assert logged(vel, "dropped:Clip B")
    assert vel.widgetProperty("MainWindow.BinList", "count") == 1
    assert vel.openEachNodeInTreeHierarchy("MainWindow.ShotTree", "Shots.Seq 1.Shot 010")
    assert logged(vel, "expanded:Shot 010")


def test_dirty_indicator(vel):
    indicator = vel.fullyResolveNameToWidget("ShotlistDirtyIndicator_internal")
    assert indicator is not None and indicator["enabled"] is False


def test_failure_says_why(vel):
    assert vel.mouseLeftClick("MainWindow.NoSuchButton") is False
    assert "NoSuchButton" in vel.lastFailureReason()
