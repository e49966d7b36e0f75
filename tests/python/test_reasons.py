"""Failure reasons from Python: texts of the application that hold '%' come back as they are,
a reason stays bounded however long the texts it quotes, and a misspelt node's reason names
what is there instead."""

import time

from items_support import items_app  # noqa: F401 (a fixture)

# The longest reason the toolkit keeps (kMaxFailureReasonLength).
MAX_REASON = 2000
# Only to catch a hang: a reason built from long texts once took many seconds.
HANG_SECONDS = 30


def test_percent_texts_are_reported_unchanged(items_app):
    app = items_app
    assert app.waitForWidget("ItemsWindow.PercentLabel") is True
    cases = [
        ("ItemsWindow.PercentLabel", "text", '"%1 of %2 files"'),
        ("ItemsWindow.PercentEdit", "text", '"a%2Fb%3Fc"'),
    ]
    for name, prop, shown in cases:
        assert app.waitForPropertyMatch(name, prop, "^never$", 0, strict=False) is False
        assert app.lastFailureReason() == (
            f'waitForPropertyMatch("{name}"): property "{prop}" was {shown} after 0 ms, '
            "which does not match /^never$/")
    # A property named like a format is the caller's text, said as it was given.
    assert app.waitForPropertyMatch("ItemsWindow.PercentLabel", "%2", "x", 0,
                                    strict=False) is False
    assert app.lastFailureReason().startswith(
        'waitForPropertyMatch("ItemsWindow.PercentLabel"): property "%2" was no value after 0 ms')


def test_long_texts_give_a_bounded_reason_at_once(items_app):
    app = items_app
    prop = "%4" * 4000
    pattern = "x" * 16000
    started = time.monotonic()
    assert app.waitForPropertyMatch("ItemsWindow.PercentLabel", prop, pattern, 0,
                                    strict=False) is False
    reason = app.lastFailureReason()
    assert time.monotonic() - started < HANG_SECONDS
    assert len(reason) <= MAX_REASON
    assert reason.startswith('waitForPropertyMatch("ItemsWindow.PercentLabel"): property "%4%4')
    assert reason.endswith("x/")
    assert " characters in all) " in reason


def test_a_misspelt_name_suggests_the_real_one(vel):
    assert vel.mouseLeftClick("MainWindow.NameEditt", wait=0, strict=False) is False
    reason = vel.lastFailureReason()
    assert reason.startswith('mouseLeftClick("MainWindow.NameEditt"): node "NameEditt" matched '
                             'nothing below ')
    assert '; nearest there: "NameEdit"' in reason, reason
    assert vel.waitForWidget("MainWindow.NameEditt", 0, strict=False) is False
    assert '; nearest there: "NameEdit"' in vel.lastFailureReason()
