"""Shown means on the screen, over the socket: an item below a collapsed tree node and a closed
combo box's entry are neither visible to the waits and expectations nor counted, until what hides
them opens; a click on them still opens the way first. Items wider than their view (the
obstacles window) are measured and clicked inside it."""

import pytest

from conftest import event_log, wait_until
from obstacles_support import obstacles  # noqa: F401  (a fixture)
from vel.expect import ExpectationFailed

TREE = "MainWindow.ShotTree"
SEQ_1 = "MainWindow.ShotTree.Shots.Seq 1"
SEQ_2 = "MainWindow.ShotTree.Shots.Seq 2"
COLLAPSED = 'below the collapsed node "Shots"'
# Long enough for a wait to look more than once; a hidden item never comes in it.
SHORT_MS = 200


def logged(app, event):
    return wait_until(lambda: event in event_log(app))


def inside(inner, outer):
    return (outer["x"] <= inner["x"] and inner["x"] + inner["width"] <= outer["x"] + outer["width"]
            and outer["y"] <= inner["y"]
            and inner["y"] + inner["height"] <= outer["y"] + outer["height"])


def test_an_item_below_a_collapsed_node_is_visible_only_once_its_node_opens(vel):
    assert vel.widgetProperty("MainWindow.ShotTree.Shots", "expanded") is False
    assert vel.waitForWidget(SEQ_1, SHORT_MS, strict=False) is False
    assert COLLAPSED in vel.last_reason
    with pytest.raises(ExpectationFailed) as failed:
        vel.expect(SEQ_1, timeout=SHORT_MS).to_be_visible()
    assert COLLAPSED in str(failed.value)
    assert "last seen the item 'Seq 1'" in str(failed.value)
    vel.expect(SEQ_1, timeout=0).to_be_hidden()
    vel.expect(SEQ_1, timeout=0).to_have_count(0)
    assert vel.widgetCount(SEQ_1, strict=False) == 0
    assert vel.targetGeometry(SEQ_1, strict=False) is None
    assert COLLAPSED in vel.last_reason

    assert vel.openTreeNode(TREE, "Shots") is True
    vel.expect(SEQ_1).to_be_visible().to_have_count(1)
    assert inside(vel.targetGeometry(SEQ_1), vel.targetGeometry(TREE))


def test_a_click_on_an_item_below_a_collapsed_node_still_opens_its_way(vel):
    assert vel.waitForWidget(SEQ_2, 0, strict=False) is False
    assert vel.mouseLeftClick(SEQ_2) is True
    assert logged(vel, "expanded:Shots")
    vel.expect(SEQ_2).to_be_visible().to_have_property("selected", True)


def test_a_combo_entry_is_visible_only_while_its_list_is_open(vel):
    assert vel.waitForWidget("MainWindow.Mode.Slow", 0, strict=False) is False
    assert "its list is closed" in vel.last_reason
    assert vel.mouseLeftClick("MainWindow.Mode.Slow") is True
    assert logged(vel, "combo:Slow")
    vel.expect("MainWindow.Mode.Slow").to_be_hidden()


def test_items_wider_than_their_view_are_measured_and_clicked_inside_it(obstacles):  # noqa: F811
    app = obstacles
    # The main window may overlap it: brought to the front as a person would.
    assert app.activateWindow("ObstacleWindow") is True
    wide = app.targetGeometry("ObstacleWindow.WideList")
    page = app.targetGeometry("ObstacleWindow.WideList.page 3")
    assert inside(page, wide), (page, wide)
    assert app.mouseLeftClick("ObstacleWindow.WideList.page 3") is True
    assert logged(app, "clicked:WideList:page 3")

    # The narrow popup's entry is pressed inside the popup: the entry is chosen and the popup
    # closes, rather than a press beside it closing the popup with nothing chosen.
    assert app.mouseLeftClick("ObstacleWindow.NarrowCombo.a long entry number two") is True
    assert logged(app, "chose:NarrowCombo:a long entry number two")
    app.expect("ObstacleWindow.NarrowCombo.short").to_be_hidden()
