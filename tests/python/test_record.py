"""The recorder over the socket, and the pytest script it writes from steps."""

import ast
import os
import subprocess
import sys
import threading
import time

import pytest
from conftest import WAIT_SECONDS, wait_until
from test_inspect import _Display

from vel.launch import launch
from vel.record import app_line_of, check_line, record, script_text, step_lines


def test_recording_is_off_unless_asked_and_steps_come_as_data(vel):
    assert vel.isRecording() is False
    assert vel.mouseLeftClick("MainWindow.'Apply'") is True
    assert vel.recordedSteps() == []
    assert vel.startRecording() is True
    assert vel.isRecording() is True
    # The toolkit's own input is real input too: the application cannot tell it from a person's.
    # Qt takes this click for the second half of a double click with the one before the
    # recording: it stays a click.
    assert vel.mouseLeftClick("MainWindow.'Apply'") is True
    assert vel.keyType("ab", False) is True
    # keyType does not settle: the keys are recorded once the application has handled them.
    wanted = ['mouseLeftClick("ApplyButton")', 'keyType("ab", false)']
    deadline = time.monotonic() + WAIT_SECONDS
    so_far = vel.recordedSteps()
    while [step["call"] for step in so_far] != wanted and time.monotonic() < deadline:
        time.sleep(0.02)
        so_far = vel.recordedSteps()
    assert [step["call"] for step in so_far] == wanted
    steps = vel.stopRecording()
    assert vel.isRecording() is False
    assert steps == so_far
    assert steps[0] == {"function": "mouseLeftClick", "arguments": ["ApplyButton"],
                        "comment": "", "call": 'mouseLeftClick("ApplyButton")'}


@pytest.mark.parametrize("step, lines", [
    ({"function": "mouseLeftClick", "arguments": ["NameEdit"], "comment": ""},
     ['vel.mouseLeftClick("NameEdit")']),
    ({"function": "keyType", "arguments": ['Say "hi" \\ W\u00f6rld\n', False], "comment": ""},
     ['vel.keyType("Say \\"hi\\" \\\\ W\u00f6rld\\n", False)']),
    ({"function": "keyPressAndRelease", "arguments": ["Key_Return", False], "comment": None},
     ['vel.keyPressAndRelease("Key_Return", False)']),
    ({"function": "dragAndDrop", "arguments": ["ClipList", "BinList", {"x": 0, "y": -3}, False],
      "comment": ""},
     ['vel.dragAndDrop("ClipList", "BinList", {"x": 0, "y": -3}, False)']),
    ({"function": "mouseLeftClick", "arguments": ["Lists"],
      "comment": "the click was on QLabel inside it:\nset one"},
     ["# the click was on QLabel inside it: set one", 'vel.mouseLeftClick("Lists")']),
    ({"function": "", "arguments": [], "comment": "opened a node of a plain tree"},
     ["# opened a node of a plain tree"]),
    ({"function": "os.system", "arguments": ["x"], "comment": ""},
     ['# not replayable: "os.system"']),
])
def test_each_step_is_one_line_with_its_comment_above(step, lines):
    assert step_lines(step) == lines


def test_the_script_is_a_pytest_module_that_names_the_application(tmp_path):
    steps = [{"function": "mouseLeftClick", "arguments": ["NameEdit"], "comment": ""},
             {"function": "keyType", "arguments": ["\u20ac 5", False], "comment": ""}]
    text = script_text(steps, str(tmp_path / "test_my session.py"), "/opt/app --flag 'a b'")
    module = ast.parse(text)
    test = [node for node in module.body if isinstance(node, ast.FunctionDef)]
    assert [node.name for node in test] == ["test_my_session"]
    assert [arg.arg for arg in test[0].args.args] == ["vel"]
    assert len(test[0].body) == 2
    assert ast.literal_eval(test[0].body[1].value.args[0]) == "\u20ac 5"
    assert "os.environ.setdefault(\"VEL_APP\", \"/opt/app --flag 'a b'\")" in text
    empty = script_text([], "session.py")
    assert "def test_session(vel):\n    pass" in empty
    assert "VEL_APP" in empty and "setdefault" not in empty


def test_a_relative_program_is_written_absolute(tmp_path, monkeypatch):
    (tmp_path / "bin").mkdir()
    (tmp_path / "bin" / "app").write_text("")
    monkeypatch.chdir(tmp_path)
    assert app_line_of(["bin/app", "x y"]) == f"{tmp_path}/bin/app 'x y'"
    assert app_line_of(["app"]) == "app"


class _Until:
    """Stands for a launched process that ends once `event` is set."""

    def __init__(self, event):
        self.event = event

    def poll(self):
        return 0 if self.event.is_set() else None


def test_check_mode_makes_the_next_click_an_expectation(sample_app_argv, monkeypatch):
    # The toolkit's debug lines say when the pick is waiting, so the click comes after it.
    env = dict(os.environ, QT_LOGGING_RULES="vel.toolkit.debug=true")
    with launch(sample_app_argv, env=env) as app:
        app.fill("MainWindow.NameEdit", "checked text")
        # The last click elsewhere: a press where the one before was is a double-click.
        app.mouseLeftClick("MainWindow.NotesEdit")
        point = app.find("MainWindow.NameEdit")
        read_end, write_end = os.pipe()
        terminal = os.fdopen(read_end, "r")
        done = threading.Event()
        checks = []
        recorder = threading.Thread(
            target=lambda: record(app.path, process=_Until(done), poll=0.02, checks=checks,
                                  terminal=terminal))
        recorder.start()
        try:
            os.write(write_end, b"c\n")
            assert wait_until(lambda: "pickWidget: waiting" in app.log()), app.log()
            # The private display takes only the holder of its cookie.
            monkeypatch.setenv("XAUTHORITY", app.xauthority)
            hand = _Display(app.display)
            try:
                hand.click(point["x"], point["y"])
            finally:
                hand.close()
            assert wait_until(lambda: checks), "the check was made"
        finally:
            done.set()
            recorder.join(WAIT_SECONDS)
            os.close(write_end)
            terminal.close()
        assert checks == [(0, 'vel.expect("NameEdit").to_have_text("checked text")')]
        text = script_text([{"function": "mouseLeftClick", "arguments": ["ApplyButton"]}],
                           "test_s.py", checks=checks + [(1, check_line("Box", "value", 3))])
        assert text.splitlines()[-3:] == [
            '    vel.expect("NameEdit").to_have_text("checked text")',
            '    vel.mouseLeftClick("ApplyButton")',
            '    vel.expect("Box").to_have_property("value", 3)']


def test_the_tools_give_one_usage_error_for_a_program_that_is_not_there(tmp_path):
    for tool in ("vel.inspect", "vel.record"):
        run = subprocess.run([sys.executable, "-m", tool, "--", str(tmp_path / "nothing")],
                             capture_output=True, text=True, timeout=WAIT_SECONDS,
                             env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        assert run.returncode == 2, run.stderr
        assert "no program" in run.stderr and "Traceback" not in run.stderr
        assert run.stderr.strip().splitlines()[-1].endswith("nor on $PATH"), run.stderr
