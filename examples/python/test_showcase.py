"""The showcase in Python: the families of the C++ showcase, driven from outside the process.

Each test gets a freshly launched sample application (the `vel` fixture of vel.pytest_plugin),
calls the toolkit through the automation socket and checks what the application shows. No call
needs an `assert`: a call that fails raises vel.ActionFailed with the application's reason, an
action on a name first waits for its target, and `expect` retries until its check holds.
"""

import re

import pytest

from vel import ActionFailed

SENTENCE = "Vel Toolkit types this: über €uro 中文!"


def expect_logged(app, event):
    """The application's event log (its main window's property, one event a line) comes to
    hold `event`: one wait in the application."""
    app.expect("MainWindow").to_have_property("eventLog", re.compile(f"^{re.escape(event)}$",
                                                                     re.MULTILINE))


def test_typing(vel):
    vel.fill("MainWindow.NameEdit", SENTENCE)
    vel.expect("MainWindow.NameEdit").to_have_text(SENTENCE)
    vel.keySequence("Ctrl+S")
    expect_logged(vel, "triggered:Save")
    vel.keySequence("Return")
    expect_logged(vel, "clicked:OkButton")


def test_pointer(vel):
    vel.mouseLeftClick("MainWindow.'Apply'")
    expect_logged(vel, "clicked:ApplyButton")
    vel.revealWidget("MainWindow.RevealButton")
    vel.expect("MainWindow.DetailsPanel").to_be_visible()
    vel.mouseRightClick("MainWindow.ContextArea")
    vel.mouseLeftClick("ContextMenu.Copy")  # waits for the menu to open
    expect_logged(vel, "triggered:Copy")


def test_a_dialog_that_opens_later(vel):
    vel.mouseLeftClick("MainWindow.LaterButton")
    vel.mouseLeftClick("LaterDialog.CloseButton")  # no wait first: the click waits for it
    vel.expect("LaterDialog").to_be_hidden()


def test_menus(vel):
    vel.menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG")
    expect_logged(vel, "triggered:PNG")
    vel.subMenuBarSelect("File.Export.PlainText")
    expect_logged(vel, "triggered:PlainText")
    assert vel.isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo") is False
    assert vel.IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap") is True
    vel.contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Delete")
    expect_logged(vel, "triggered:Delete")


def test_drag_and_tree(vel):
    vel.dragAndDrop("MainWindow.ClipList", "MainWindow.BinList")
    expect_logged(vel, "dropped:Clip B")
    vel.expect("MainWindow.BinList").to_have_property("count", 1)
    vel.openEachNodeInTreeHierarchy("MainWindow.ShotTree", "Shots.Seq 1.Shot 010")
    expect_logged(vel, "expanded:Shot 010")


def test_items_by_their_texts(vel):
    # Rows, cells, tabs and combo entries are named by what they show; views are read as texts.
    assert vel.itemTexts("MainWindow.Entries")["rows"][1] == ["Mail", "bob"]
    vel.mouseLeftClick("MainWindow.Entries.Mail.Username")
    expect_logged(vel, "cell:bob")
    vel.mouseLeftClick("MainWindow.Pages.Advanced")
    vel.expect("MainWindow.Pages.Advanced").to_have_property("current", True)
    vel.mouseLeftClick("MainWindow.Mode.Slow")
    vel.expect("MainWindow.Mode").to_have_property("currentText", "Slow")
    vel.dragAndDrop("MainWindow.ClipList.Clip A", "MainWindow.BinList")
    expect_logged(vel, "dropped:Clip A")
    vel.expect("MainWindow.Form.QPushButton{enabled=true}").to_have_count(4)


def test_dirty_indicator(vel):
    vel.expect("ShotlistDirtyIndicator_internal").to_be_disabled()


def test_failure_says_why(vel):
    with pytest.raises(ActionFailed, match="NoSuchButton"):
        vel.mouseLeftClick("MainWindow.NoSuchButton", wait=0)
