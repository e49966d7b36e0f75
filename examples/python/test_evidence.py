"""What a run leaves to look at: a visual check of the clip lists against their approved image,
and a test that `scripts/demo --break N` makes fail on purpose, so that its trace (every call,
the screen after each action) and its video can be seen.

Approved images are per Qt major (the styles paint a little differently); write them again with
`--vel-update-snapshots` after a deliberate change of the look.
"""

import os

from vel.snapshot import compare_screenshot

QT_MAJOR = os.environ.get("VEL_QT_MAJOR", "5")
# Set by scripts/demo --break: this test then expects a text that never comes.
BREAK_VARIABLE = "VEL_DEMO_BREAK"


def test_clip_lists_look_as_approved(vel):
    # Nothing in the clip lists blinks or moves: no mask is needed.
    compare_screenshot(vel, "MainWindow.Lists", f"approved/clip-lists-qt{QT_MAJOR}.png")


def test_typed_name_arrives(vel):
    vel.mouseLeftClick("MainWindow.NameEdit")
    vel.keyType("evidence")
    expected = "evidence" + (", made to fail" if os.environ.get(BREAK_VARIABLE) else "")
    vel.expect("MainWindow.NameEdit").to_have_text(expected, timeout=2000)
