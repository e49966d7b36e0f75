"""The name grammar end to end: file names, versions and texts with full stops named by quoted
selector values on the sample application's items window, checked by what the application saw;
names that are not valid failing at once with what is wrong and where, not after the auto-wait;
and a parameter the auto-wait refuses reported as the action's."""

import time

import pytest

from conftest import event_log, wait_until
from items_support import items_app  # noqa: F401 (a fixture)
from vel import ActionFailed, RpcError

# Each call may wait this long for a name that could still come: one that waited would take it.
WAIT_MS = 60000
# Only to catch a wait: an invalid name answers in milliseconds, a wait would take WAIT_MS.
AT_ONCE_SECONDS = WAIT_MS / 2000


@pytest.mark.parametrize("name, text", [
    ("ItemsWindow.FileList.{text='notes.txt'}", "notes.txt"),
    ("ItemsWindow.FileList.{text='report.final.pdf'}", "report.final.pdf"),
    ("ItemsWindow.FileList.{text~='.final.'}", "report.final.pdf"),
    ("ItemsWindow.QListWidget{objectName=FileList}.{text='v1.2 notes'}", "v1.2 notes"),
    ("{windowTitle=Items}.FileList.{text='v1.2 notes'}", "v1.2 notes"),
])
def test_texts_with_full_stops_are_named_by_quoted_values(items_app, name, text):
    assert items_app.mouseLeftClick(name) is True
    assert wait_until(lambda: f"clicked:FileList:{text}" in event_log(items_app))
    assert items_app.widgetProperty(name, "text") == text
    assert items_app.waitForProperty(name, "selected", True, 5000) is True


@pytest.mark.parametrize("name, why", [
    ("ItemsWindow.FileList.{text='notes.txt}",
     "a quoted value is not closed (its quote is at 27)"),
    ("ItemsWindow.FileList.{text=notes.txt}",
     "the braces opened at 21 are not closed before the \".\" at 32: a full stop is part of a "
     "value only in quotes"),
    ("ItemsWindow.FileList.{text='notes.txt',}", "a property name is expected at 39"),
    ("ItemsWindow.QListWidget[x]", "node \"QListWidget[x]\" is no name of any"),
    ("ItemsWindow.QListWidget[x]", "no valid selector: [n] takes a whole number from 0"),
])
def test_a_name_that_is_not_valid_fails_at_once_saying_what_and_where(items_app, name, why):
    before = event_log(items_app)
    calls = [
        lambda: items_app.mouseLeftClick(name, wait=WAIT_MS),
        lambda: items_app.waitForWidget(name, WAIT_MS),
        lambda: items_app.waitForWidgetGone(name, WAIT_MS),
        lambda: items_app.waitForProperty(name, "text", "notes.txt", WAIT_MS),
        lambda: items_app.waitForPropertyMatch(name, "text", "notes", WAIT_MS),
    ]
    for call in calls:
        start = time.monotonic()
        with pytest.raises(ActionFailed) as failed:
            call()
        assert time.monotonic() - start < AT_ONCE_SECONDS
        assert why in failed.value.reason
        assert "the name is not valid, so nothing can come" in failed.value.reason
    assert event_log(items_app) == before  # nothing was clicked


def test_the_quoted_button_node_keeps_its_reading(items_app):
    # A quoted node's text ends at the first full stop, as it always has: no button is 'notes'.
    assert items_app.waitForWidget("ItemsWindow.'notes.txt'", 300, strict=False) is False
    # A valid name that finds nothing is waited for, to its bound.
    assert "within 300 ms" in items_app.lastFailureReason()
    assert "'notes" in items_app.lastFailureReason()


def test_a_parameter_the_auto_wait_refuses_is_the_actions(vel):
    with pytest.raises(RpcError) as refused:
        vel.mouseLeftClick(5)
    assert refused.value.message == "wrong parameters for mouseLeftClick: parameter 1 (name) " \
                                    "must be text"
    assert "mouseLeftClick(" in " ".join(refused.value.data["expected"])
    with pytest.raises(RpcError) as refused:
        vel.mouseLeftClick("MainWindow.'Apply'", wait=10 ** 9)
    assert refused.value.message.startswith(
        "wrong parameters for mouseLeftClick: wait=1000000000 (its wait for the target): ")
    assert "waitForActionable" not in refused.value.message
