"""Context-menu selection over the socket on the sample application: an item is chosen in the
menu the right click opened or not at all, and a failure leaves nothing open or triggered."""

import pytest

from conftest import event_log, wait_until
from vel import ActionFailed

AREA = "MainWindow.ContextArea"


def menus_closed(app):
    return all(app.widgetProperty(menu, "visible") is False
               for menu in ("ContextMenu", "File", "Edit", "View"))


def test_a_misspelt_target_fails_and_sends_nothing(vel):
    # wait=0: the call itself must fail, not the client's wait for its target.
    with pytest.raises(ActionFailed) as caught:
        vel.contextMenuSelect("MainWindow.ContextAreaa", "View", wait=0)
    assert "nothing to right-click" in caught.value.reason
    assert "ContextAreaa" in caught.value.reason
    # The menu bar's View menu, which holds the item's name, was not opened instead.
    assert menus_closed(vel)
    assert event_log(vel) == []


def test_an_item_the_opened_menu_lacks_fails_and_closes_that_menu(vel):
    with pytest.raises(ActionFailed) as caught:
        vel.contextMenuSelect(AREA, "View")
    assert 'holds no item "View" (it holds: Copy, Paste, Delete)' in caught.value.reason
    assert wait_until(lambda: menus_closed(vel))
    assert event_log(vel) == ["contextMenu:ContextArea"]


def test_the_same_target_twice_after_an_escape_closed_its_menu(vel):
    assert vel.mouseRightClick(AREA) is True
    assert wait_until(lambda: vel.widgetProperty("ContextMenu", "visible"))
    assert vel.keyPressAndRelease("Key_Escape", False) is True
    assert vel.contextMenuSelect(AREA, "ContextMenu.Copy") is True
    assert vel.contextMenuSelect(AREA, "Paste") is True
    expected = ["contextMenu:ContextArea", "contextMenu:ContextArea", "triggered:Copy",
                "contextMenu:ContextArea", "triggered:Paste"]
    assert wait_until(lambda: event_log(vel) == expected), event_log(vel)
    assert menus_closed(vel)
