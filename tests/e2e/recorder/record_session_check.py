"""A person's session recorded and replayed.

`python -m vel.record` starts the sample application on this display; xdotool, not the toolkit,
plays the person: clicks, typing in upper case and beyond the keymap, a shortcut, a special key,
a menu walk, a context menu, two tree nodes opened, drags of list items, a table cell, a tab and
a combo box entry clicked, a dialog that opens later and is closed.
The toolkit is asked only where things are and whether they have happened. The written script is
compared step by step with the steps expected, then run by pytest against a fresh application,
which must end as the recorded one did: the same log of what it saw, the same texts.

Usage: record_session_check.py APP WORK_DIR (on a display of its own: $DISPLAY)
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

from vel.client import Client

# Bounds of the checks, in milliseconds or seconds as named.
EFFECT_TIMEOUT_MS = 5000
COMMAND_TIMEOUT_S = 20
RECORDER_START_TIMEOUT_S = 60
RECORDER_STOP_TIMEOUT_S = 30
REPLAY_TIMEOUT_S = 180
TYPE_DELAY_MS = "25"
# Pointer moves of a drag: Qt's drag starts after a few and needs more to find the target.
DRAG_STEPS = 10
SYSTEM_PYTHON = "/usr/bin/python3"

# The character typed off the keymap, by its keysym, on a keycode that is bound beforehand.
UNICODE_KEYSYM = "odiaeresis"
UNICODE_CHARACTER = "\u00f6"

EXPECTED_STEPS = [
    'vel.mouseLeftClick("NameEdit")',
    f'vel.keyType("Hello W{UNICODE_CHARACTER}rld", False)',
    'vel.keyAccel("Ctrl+s")',
    'vel.keyPressAndRelease("Key_Return", False)',
    'vel.mouseLeftClick("ApplyButton")',
    'vel.mouseLeftClick("NotesEdit")',
    'vel.keyType("Some Notes", False)',
    'vel.menuBarSelect("MenuBar", "File.Export.Image.PNG")',
    'vel.contextMenuSelect("ContextArea", "Copy")',
    'vel.openTreeNode("ShotTree", "Shots")',
    'vel.openTreeNode("ShotTree", "Shots.Seq 1")',
    'vel.dragAndDrop("ClipList.Clip B", "BinList", {"x": 0, "y": 0}, False)',
    'vel.dragAndDrop("ClipList.Clip A", "BinList", {"x": 0, "y": 0}, False)',
    'vel.mouseLeftClick("Entries.Mail.Username")',
    'vel.mouseLeftClick("Pages.Advanced")',
    # The click that opened the popup and the choice in it are one step.
    'vel.mouseLeftClick("Mode.Slow")',
    'vel.mouseLeftClick("LaterButton")',
    'vel.waitForWidget("CloseButton", 10000)',
    'vel.mouseLeftClick("CloseButton")',
    'vel.waitForWidgetGone("LaterDialog", 10000)',
]

# Collected by pytest beside the written script: the replayed application's state at its end.
STATE_CONFTEST = '''
import json
import os

import pytest


@pytest.fixture(autouse=True)
def _state_at_the_end(vel):
    yield
    state = {
        "events": vel.widgetProperty("MainWindow", "eventLog"),
        "name": vel.widgetProperty("NameEdit", "text"),
        "notes": vel.widgetProperty("NotesEdit", "plainText"),
    }
    with open(os.environ["VEL_RECORD_STATE"], "w", encoding="utf-8") as out:
        json.dump(state, out)
'''


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr, flush=True)
    sys.exit(1)


def run(*command):
    subprocess.run(command, check=True, timeout=COMMAND_TIMEOUT_S)


def spare_keycode():
    """A keycode that the server's keymap leaves unbound."""
    table = subprocess.run(["xmodmap", "-pke"], check=True, capture_output=True, text=True,
                           timeout=COMMAND_TIMEOUT_S).stdout
    for line in table.splitlines():
        found = re.fullmatch(r"keycode\s+(\d+)\s*=\s*", line)
        if found and int(found.group(1)) > 8:
            return int(found.group(1))
    fail("no unbound keycode in the keymap")


def start_recorder(app, script):
    recorder = subprocess.Popen(
        [sys.executable, "-m", "vel.record", "-o", script, "--", app],
        stderr=subprocess.PIPE, text=True, encoding="utf-8")
    deadline = time.monotonic() + RECORDER_START_TIMEOUT_S
    while time.monotonic() < deadline:
        line = recorder.stderr.readline()
        if not line:
            fail(f"the recorder ended before recording (status {recorder.wait()})")
        print(line, end="", file=sys.stderr)
        found = re.search(r"recording \(automation socket (\S+)\)", line)
        if found:
            return recorder, found.group(1)
    fail("the recorder did not start recording in time")


class Person:
    """xdotool's input at the places the toolkit finds, checked by what the application shows."""

    def __init__(self, client):
        self.client = client

    def place(self, name):
        if not self.client.waitForWidget(name, EFFECT_TIMEOUT_MS):
            fail(f"{name} did not show: {self.client.lastFailureReason()}")
        point = self.client.find(name)
        return str(point["x"]), str(point["y"])

    def click(self, name, button=1):
        x, y = self.place(name)
        run("xdotool", "mousemove", "--sync", x, y)
        run("xdotool", "click", str(button))

    def drag(self, source, destination, steps=DRAG_STEPS):
        """Press on `source`, travel to `destination` in small moves, release there."""
        x, y = map(int, self.place(source))
        to_x, to_y = map(int, self.place(destination))
        run("xdotool", "mousemove", "--sync", str(x), str(y))
        run("xdotool", "mousedown", "1")
        for step in range(1, steps + 1):
            run("xdotool", "mousemove", "--sync", str(x + (to_x - x) * step // steps),
                str(y + (to_y - y) * step // steps))
        run("xdotool", "mouseup", "1")

    def type(self, text):
        run("xdotool", "type", "--delay", TYPE_DELAY_MS, text)

    def key(self, *keys):
        run("xdotool", "key", "--delay", TYPE_DELAY_MS, *keys)

    def events(self):
        return self.client.widgetProperty("MainWindow", "eventLog") or []

    def see_event(self, event):
        deadline = time.monotonic() + EFFECT_TIMEOUT_MS / 1000
        while event not in self.events():
            if time.monotonic() > deadline:
                fail(f"the application never logged {event!r}: {self.events()}")
            time.sleep(0.02)

    def see_property(self, name, prop, value):
        if not self.client.waitForProperty(name, prop, value, EFFECT_TIMEOUT_MS):
            fail(f"{name}.{prop} is {self.client.widgetProperty(name, prop)!r}, not {value!r}")

    def state(self):
        return {"events": self.events(),
                "name": self.client.widgetProperty("NameEdit", "text"),
                "notes": self.client.widgetProperty("NotesEdit", "plainText")}


def session(person):
    person.click("NameEdit")
    person.see_property("NameEdit", "focus", True)
    person.type("Hello W")
    person.key(UNICODE_KEYSYM)
    person.type("rld")
    person.see_property("NameEdit", "text", f"Hello W{UNICODE_CHARACTER}rld")
    person.key("ctrl+s")
    person.see_event("triggered:Save")
    person.key("Return")
    person.see_event("clicked:OkButton")
    person.click("ApplyButton")
    person.see_event("clicked:ApplyButton")
    person.click("NotesEdit")
    person.see_property("NotesEdit", "focus", True)
    person.type("Some Notes")
    person.see_property("NotesEdit", "plainText", "Some Notes")

    person.click("MainWindow.MenuBar.File")
    person.click("File.Export")
    person.click("Export.Image")
    person.click("Image.PNG")
    person.see_event("triggered:PNG")

    person.click("ContextArea", button=3)
    person.click("ContextMenu.Copy")
    person.see_event("triggered:Copy")

    person.click("MainWindow.ShotTree.nodeExpander(Shots)")
    person.see_event("expanded:Shots")
    person.click("MainWindow.ShotTree.nodeExpander(Shots.Seq 1)")
    person.see_event("expanded:Seq 1")
    # Its children load a while later.
    person.place("MainWindow.ShotTree.nodeExpander(Shots.Seq 1.Shot 010)")

    # Items are recorded by their names: the clip at the list's centre, then the first clip.
    person.drag("ClipList", "BinList")
    person.see_event("dropped:Clip B")
    person.drag("ClipList.Clip A", "BinList")
    person.see_event("dropped:Clip A")
    person.click("Entries.Mail.Username")
    person.see_event("cell:bob")
    person.click("Pages.Advanced")
    person.see_event("tab:Advanced")
    person.click("Mode")
    person.see_property("Mode.Slow", "text", "Slow")
    if not person.client.waitForWidget("QComboBoxPrivateContainer[0]", EFFECT_TIMEOUT_MS):
        fail("the combo box's popup did not open")
    person.click("Mode.Slow")
    person.see_event("combo:Slow")

    person.click("LaterButton")
    person.click("LaterDialog.CloseButton")
    person.see_event("clicked:LaterDialog.CloseButton")
    if not person.client.waitForWidgetGone("LaterDialog", EFFECT_TIMEOUT_MS):
        fail("the dialog did not close")


def recorded_lines(script):
    """The statements of the test function, and its comment lines."""
    with open(script, encoding="utf-8") as source:
        text = source.read()
    print("--- the written script ---\n" + text + "---", file=sys.stderr)
    body = text.split("(vel):\n", 1)[-1].splitlines()
    lines = [line.strip() for line in body if line.strip()]
    return ([line for line in lines if not line.startswith("#")],
            [line for line in lines if line.startswith("#")])


def main():
    app, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "test_session.py")

    keycode = spare_keycode()
    run("xmodmap", "-e", f"keycode {keycode} = {UNICODE_KEYSYM}")

    recorder, socket_path = start_recorder(app, script)
    try:
        with Client(socket_path, timeout=60) as client:
            person = Person(client)
            session(person)
            recorded_state = person.state()
        recorder.send_signal(signal.SIGINT)
        _, errors = recorder.communicate(timeout=RECORDER_STOP_TIMEOUT_S)
        print(errors, end="", file=sys.stderr)
        if recorder.returncode != 0:
            fail(f"the recorder ended with status {recorder.returncode}")
    finally:
        if recorder.poll() is None:
            recorder.kill()
            recorder.wait()

    steps, comments = recorded_lines(script)
    for number, (got, wanted) in enumerate(zip(steps, EXPECTED_STEPS), 1):
        if got != wanted:
            fail(f"step {number} is {got!r}, expected {wanted!r}")
    if len(steps) != len(EXPECTED_STEPS):
        fail(f"{len(steps)} steps recorded, expected {len(EXPECTED_STEPS)}: "
             f"{steps[len(EXPECTED_STEPS):] or EXPECTED_STEPS[len(steps):]}")
    if comments:
        fail(f"every target has a name, yet the script says: {comments}")

    with open(os.path.join(work, "conftest.py"), "w", encoding="utf-8") as conftest:
        conftest.write(STATE_CONFTEST)
    state_path = os.path.join(work, "replayed-state.json")
    environment = dict(os.environ, VEL_RECORD_STATE=state_path)
    environment.pop("VEL_APP", None)
    replay = subprocess.run(
        [SYSTEM_PYTHON, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-q", "--rootdir", work, "--vel-artifacts", os.path.join(work, "artifacts"), script],
        env=environment, timeout=REPLAY_TIMEOUT_S)
    if replay.returncode != 0:
        fail(f"the written script failed on replay (pytest status {replay.returncode})")
    with open(state_path, encoding="utf-8") as state_file:
        replayed_state = json.load(state_file)
    for key in ("events", "name", "notes"):
        if replayed_state[key] != recorded_state[key]:
            fail(f"after the replay {key} is {replayed_state[key]!r}; "
                 f"the recorded application had {recorded_state[key]!r}")
    print(f"recorded {len(steps)} steps; the replay ended in the recorded state: "
          f"{json.dumps(recorded_state, ensure_ascii=False)}")


if __name__ == "__main__":
    main()
