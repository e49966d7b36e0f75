"""Every method family end to end on the sample application: each call through the socket,
checked by what the application shows (its widgets' properties and its event log)."""

import base64
import time

from conftest import event_log, wait_until


def logged(app, event, count=1):
    """Waits (bounded) until the application has logged `event` `count` times."""
    return wait_until(lambda: event_log(app).count(event) >= count)


def shows_text(app, name, text):
    """Waits (bounded) until the widget shows `text`: typed keys come back through the X server,
    later than the call's settle on a busy machine."""
    return wait_until(lambda: app.widgetProperty(name, "text") == text)


def test_keyboard(vel):
    assert vel.mouseLeftClick("MainWindow.NameEdit") is True
    assert vel.keyType("Typed über €uro", False) is True
    assert shows_text(vel, "MainWindow.NameEdit", "Typed über €uro")
    assert vel.keyDelete(1) is True
    assert vel.keyPressAndRelease("Key_Home", False) is True
    assert vel.keyDelete(6) is True
    assert shows_text(vel, "MainWindow.NameEdit", "über €uro")
    assert vel.typeWithModifiers("x", ["Shift"], False) is True
    assert shows_text(vel, "MainWindow.NameEdit", "Xüber €uro")
    assert vel.keyAccel("Ctrl+s") is True
    assert logged(vel, "triggered:Save")
    # A key by its value, as Qt numbers it (Qt::Key_Return).
    assert vel.keyPressAndRelease(0x01000004, False) is True
    assert logged(vel, "clicked:OkButton")
    assert vel.lookupVirtualKey("Key_A", False) == {"virtualKey": 0x41, "needsShift": False}
    assert vel.lookupVirtualKey("Key_Exclam", False) == {"virtualKey": 0x31, "needsShift": True}
    assert vel.keyPress("Key_Shift", False) is True
    assert vel.keyRelease("Key_Shift", False) is True


def test_pointer(vel):
    assert vel.mouseLeftClick("MainWindow.'Apply'") is True
    assert logged(vel, "clicked:ApplyButton")
    assert vel.fullyResolveNameToWidget("MainWindow.DetailsPanel")["visible"] is False
    assert vel.revealWidget("MainWindow.RevealButton") is True
    assert vel.fullyResolveNameToWidget("MainWindow.DetailsPanel")["visible"] is True
    assert vel.mouseRightClick("MainWindow.ContextArea") is True
    assert vel.mouseLeftClick("ContextMenu.Copy") is True
    assert logged(vel, "triggered:Copy")
    point = vel.find("MainWindow.'Apply'")
    assert point["widget"]["objectName"] == "ApplyButton"
    assert vel.AMouseMove({"x": point["x"], "y": point["y"]}) is True
    assert vel.AMouseClick({"x": point["x"], "y": point["y"]}, "left", 1) is True
    assert logged(vel, "clicked:ApplyButton", 2)
    assert vel.mouseClick("MainWindow.'Apply'", "left", 1) is True
    assert vel.mousePress("MainWindow.'Apply'", "left") is True
    assert vel.mouseRelease("left") is True
    assert logged(vel, "clicked:ApplyButton", 4)
    assert vel.mouseMove("MainWindow.NameEdit") is True
    assert vel.mouseLeftDoubleClick("MainWindow.NameEdit") is True
    assert vel.mouseDoubleClick("MainWindow.NameEdit", "left") is True
    # A name that finds nothing is the function's own failure, not a protocol error.
    assert vel.mouseLeftClick("MainWindow.NoSuchWidget", wait=0, strict=False) is False


def test_menus(vel):
    assert vel.menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG") is True
    assert logged(vel, "triggered:PNG")
    assert vel.subMenuBarSelect("File.Export.PlainText") == 0
    assert logged(vel, "triggered:PlainText")
    assert vel.subMenuBarSelect("File.NoSuchItem", strict=False) == -3
    assert vel.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo") is False
    assert vel.IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap") is True
    assert vel.IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap", strict=False) == "True"
    assert vel.contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Delete") is True
    assert logged(vel, "triggered:Delete")
    assert vel.checkEnabledStateOfMenuBarItems(
        "MenuBar.Edit", [["Undo", False], ["Uppercase", True], ["WordWrap", True]]) is True
    assert vel.checkEnabledStateOfMenuBarItems("MenuBar.Edit", [["Undo", True]],
                                               strict=False) is False
    assert vel.widgetProperty("Edit", "visible") is True  # the failed check left it open


def test_drag_and_drop(vel):
    assert vel.dragAndDrop("MainWindow.ClipList", "MainWindow.BinList", {"x": 0, "y": 0},
                           False) is True
    assert logged(vel, "dropped:Clip B")
    source = vel.find("MainWindow.ClipList")
    target = vel.find("MainWindow.BinList")
    assert vel.dragAndDrop({"x": source["x"], "y": source["y"]},
                           {"x": target["x"], "y": target["y"]}, False) is True
    assert wait_until(lambda: vel.call("widgetProperty", "MainWindow.BinList", "count") == 2)


def test_trees(vel):
    assert vel.openTreeNode("MainWindow.ShotTree", "Shots") is True
    assert vel.openEachNodeInTreeHierarchy("MainWindow.ShotTree", "Shots.Seq 1.Shot 010") is True
    assert wait_until(lambda: {"expanded:Seq 1", "expanded:Shot 010"} <= set(event_log(vel)))


def test_addressing_and_scheduling(vel):
    assert vel.parseHierarchyNode("MainWindow.Central.NameEdit") == {
        "result": True, "node": "MainWindow", "remainingName": "Central.NameEdit"}
    widget = vel.fullyResolveNameToWidget("MainWindow.NameEdit")
    assert widget == {"objectName": "NameEdit", "className": "QLineEdit", "visible": True,
                      "enabled": True}
    assert vel.fullyResolveNameToWidget("MainWindow.Nothing", strict=False) is None
    assert vel.find("MainWindow.Nothing", strict=False) is None
    assert vel.widgetProperty("MainWindow", "noSuchProperty", strict=False) is None
    assert vel.widgetProperty("MainWindow.NameEdit", "readOnly") is False
    assert vel.maximizeAppMainWindow() is True
    assert vel.widgetProperty("MainWindow", "maximized") is True
    assert vel.yieldToTaskScheduler(3) is None
    assert vel.isSlowdownFlagOn() is False
    assert vel.resumeTestingTask() is None


def test_version_and_screenshots(vel):
    assert vel.version() == {"protocol": 1, "toolkit": "0.1.0"}
    screen = base64.b64decode(vel.screenshot())
    assert screen.startswith(b"\x89PNG\r\n\x1a\n")
    widget = vel.screenshot_png("MainWindow.NameEdit")
    assert widget.startswith(b"\x89PNG") and len(widget) < len(screen)
    assert vel.screenshot("MainWindow.Nothing", strict=False) is None


def test_reasons_and_waits(vel):
    assert vel.mouseLeftClick("MainWindow.NoSuchWidget", wait=0, strict=False) is False
    reason = vel.lastFailureReason()
    assert "NoSuchWidget" in reason
    assert vel.version() and vel.lastFailureReason() == reason, "version is no toolkit call"
    assert vel.waitForWidget("MainWindow.NameEdit") is True
    assert vel.lastFailureReason() == ""
    started = time.monotonic()
    assert vel.waitForWidget("MainWindow.NeverThere", 300, strict=False) is False
    assert 0.25 < time.monotonic() - started < 5
    assert "NeverThere" in vel.lastFailureReason()
    assert vel.waitForWidgetGone("MainWindow.NeverThere", 100) is True
    assert vel.mouseLeftClick("MainWindow.NameEdit") is True
    assert vel.keyType("wait", False) is True
    assert vel.waitForProperty("MainWindow.NameEdit", "text", "wait", 2000) is True
    # The JSON number becomes the property's own type (an int) before it is compared.
    assert vel.waitForProperty("MainWindow.NameEdit", "cursorPosition", 4) is True
    assert vel.waitForProperty("MainWindow.NameEdit", "text", "never", 100, strict=False) is False
    # A dialog that opens a while after the click is waited for, worked and seen to go.
    assert vel.mouseLeftClick("MainWindow.LaterButton") is True
    assert vel.waitForWidget("LaterDialog.CloseButton", 5000) is True
    assert vel.mouseLeftClick("LaterDialog.CloseButton") is True
    assert vel.waitForWidgetGone("LaterDialog", 5000) is True


def test_inspector(vel):
    assert vel.hierarchyNameOf("MainWindow.Central.Form.NameEdit") == "NameEdit"
    point = vel.find("MainWindow.'Apply'")
    assert vel.nameAt(point["x"], point["y"]) in ("ApplyButton", "'Apply'")
    tree = vel.widgetTreeData()
    assert any(window.get("objectName") == "MainWindow" for window in tree)


def test_devices(vel):
    assert vel.mouseLeftClick("MainWindow.NameEdit") is True
    assert vel.keyboard.type("dev", False) is True
    assert vel.keyboard.press("Key_X", False, False) is True
    assert vel.keyboard.release("Key_X", False, False) is True
    assert vel.waitForProperty("MainWindow.NameEdit", "text", "devx", 5000) is True
    apply = vel.find("MainWindow.'Apply'")
    point = {"x": apply["x"], "y": apply["y"]}
    assert vel.mouse.walk({"x": point["x"] - 30, "y": point["y"]}, point, True) is True
    assert vel.mouse.move(point) is True
    assert vel.mouse.press("left") is True
    assert vel.mouse.release("left") is True
    assert logged(vel, "clicked:ApplyButton")
