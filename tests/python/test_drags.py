"""Drags through the socket on the sample application: a drop between its lists lands and
answers true; a name that finds nothing, or a drop that no widget at the destination takes,
answers false with the reason, so that the strict client raises. Checked by what the
application logged and what its bin list holds."""

import pytest

from conftest import event_log, wait_until
from vel import ActionFailed

CLIPS = "MainWindow.ClipList"
BIN = "MainWindow.BinList"
NO_OFFSET = {"x": 0, "y": 0}


def bin_count(app):
    return app.widgetProperty(BIN, "count")


def drops(app):
    return [event for event in event_log(app) if event.startswith("dropped:")]


def test_a_drop_between_the_lists_lands_and_answers_true(vel):
    before = bin_count(vel)
    assert vel.dragAndDrop(CLIPS, BIN, NO_OFFSET, False) is True
    assert vel.last_reason == ""
    assert wait_until(lambda: drops(vel) == ["dropped:Clip B"])
    assert bin_count(vel) == before + 1
    assert vel.dragAndDropSmoothly(CLIPS + ".Clip A", BIN) is True
    assert wait_until(lambda: drops(vel) == ["dropped:Clip B", "dropped:Clip A"])
    assert bin_count(vel) == before + 2


# (call, its parameters, a piece of the reason). `wait=0` leaves dragAndDropSmoothly's
# look for its target to the drag itself, as the other forms do.
REFUSED = [
    pytest.param("dragAndDrop", ("MainWindow.NoSuchList", BIN, NO_OFFSET, False), {},
                 'dragAndDrop("MainWindow.NoSuchList"): the source: node "NoSuchList" matched '
                 'nothing', id="source-names-nothing"),
    pytest.param("dragAndDrop", (CLIPS, "MainWindow.NoSuchBin", NO_OFFSET, False), {},
                 'the destination "MainWindow.NoSuchBin": node "NoSuchBin" matched nothing',
                 id="destination-names-nothing"),
    pytest.param("dragAndDrop", ("MainWindow.NoSuchList", NO_OFFSET, False), {},
                 'dragAndDrop("MainWindow.NoSuchList"): node "NoSuchList" matched nothing',
                 id="by-offset-names-nothing"),
    pytest.param("dragAndDropSmoothly", ("MainWindow.NoSuchList", BIN), {"wait": 0},
                 'dragAndDrop("MainWindow.NoSuchList"): the source', id="smoothly-names-nothing"),
    pytest.param("dragAndDrop", (CLIPS, "MainWindow.'Apply'", NO_OFFSET, False), {},
                 'no drop: QPushButton "ApplyButton" takes no drops', id="onto-a-button"),
    pytest.param("dragAndDrop", (CLIPS, "MainWindow.ShotTree", NO_OFFSET, False), {},
                 'no drop: Rox_TreeWidget "ShotTree" takes no drops', id="onto-the-tree"),
    pytest.param("dragAndDropSmoothly", (CLIPS, "MainWindow.'Apply'"), {},
                 'no drop: QPushButton "ApplyButton" takes no drops', id="smoothly-onto-a-button"),
]


@pytest.mark.parametrize("method, params, options, reason", REFUSED)
def test_a_drag_that_drops_nothing_raises_with_its_reason(vel, method, params, options, reason):
    before = bin_count(vel)
    with pytest.raises(ActionFailed) as caught:
        getattr(vel, method)(*params, **options)
    assert caught.value.result is False
    assert reason in caught.value.reason, caught.value.reason
    assert reason in vel.lastFailureReason()
    # Not strict, the same call answers false.
    assert getattr(vel, method)(*params, strict=False, **options) is False
    assert reason in vel.last_reason, vel.last_reason
    assert drops(vel) == []
    assert bin_count(vel) == before


def test_after_a_refused_drop_a_drop_that_lands_clears_the_reason(vel):
    assert vel.dragAndDrop(CLIPS, "MainWindow.'Apply'", NO_OFFSET, False, strict=False) is False
    assert vel.lastFailureReason() != ""
    assert vel.dragAndDrop(CLIPS, BIN, NO_OFFSET, False) is True
    assert vel.lastFailureReason() == ""
    assert wait_until(lambda: drops(vel) == ["dropped:Clip B"])

