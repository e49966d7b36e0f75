"""Texts an application may hold (markup, separators, quotes, a lone surrogate, NUL, ESC) through
every place that writes them out: the trace page and the inspector page as headless Chromium
runs them, the inspector's terminal lines, and the recorder's script, compiled and replayed."""

import ast
import json
import os
import shutil
import signal
import subprocess
import sys
from html.parser import HTMLParser
from types import SimpleNamespace

import pytest
from conftest import WAIT_SECONDS, wait_until

from vel import inspect as inspector
from vel.launch import launch
from vel.record import ScriptError, Session, check_line, checked_script, script_text
from vel.trace import write_html

HOSTILE = [
    "<!--<script ",
    "</script>",
    "<script>alert(1)</script>",
    "a\u2028b",
    "a\u2029b",
    "]]>",
    "\"'&",
    "lone \ud800 surrogate",
    "nul\x00after",
    "esc \x1b]0;retitled\x07 \x1b]52;c;AAAA\x07 \x1b[2J",
    "__proto__",
    "trailing backslash \\",
]
# What the texts become in a page: a lone surrogate cannot be written as UTF-8.
SHOWN = {text: text.replace("\ud800", "\ufffd") for text in HOSTILE}
CHROMIUM_SECONDS = 60


def _chromium_dom(page, profile):
    """The page's document after its script ran, as headless Chromium dumps it."""
    program = shutil.which("chromium")
    if program is None:
        pytest.skip("chromium is not installed: the pages' scripts cannot be run "
                    "(scripts/setup installs Debian's chromium)")
    command = [program, "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # its sandbox refuses to run as root
    run = subprocess.run(command + ["--dump-dom", f"file://{os.path.abspath(page)}"],
                         capture_output=True, text=True, timeout=CHROMIUM_SECONDS,
                         env=dict(os.environ, HOME=str(profile)))
    assert run.returncode == 0, run.stderr[-2000:]
    return run.stdout


class _Elements(HTMLParser):
    """Each element of a document as (tag, attributes, its text), in document order."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements = []
        self._open = []

    def handle_starttag(self, tag, attrs):
        element = [tag, dict(attrs), ""]
        self.elements.append(element)
        if tag not in ("img", "input", "meta", "br"):
            self._open.append(element)

    def handle_endtag(self, tag):
        while self._open:
            if self._open.pop()[0] == tag:
                break

    def handle_data(self, data):
        for element in self._open:
            element[2] += data


def _elements(dom):
    parser = _Elements()
    parser.feed(dom)
    return parser.elements


def _classes(element):
    return (element[1].get("class") or "").split()


# -- the trace page ----------------------------------------------------------------------------

def test_the_trace_page_shows_every_step_whatever_its_texts(tmp_path):
    steps = [{"kind": "call", "method": "fill", "params": ["Form." + text, text],
              "start": 0.1 * i, "duration": 0.05, "result": json.dumps(text),
              "error": None, "reason": text, "status": "failed" if i == 0 else "passed"}
             for i, text in enumerate(HOSTILE)]
    log = "".join(f"output {text}\n" for text in HOSTILE)
    data = {"title": "trace " + HOSTILE[0] + HOSTILE[1], "status": "failed", "steps": steps,
            "failure": HOSTILE[2], "log": log, "video": None}
    page = tmp_path / "trace.html"
    write_html(data, str(page))
    elements = _elements(_chromium_dom(page, tmp_path / "profile"))

    items = [e for e in elements if e[0] == "li" and "ms" not in _classes(e)]
    assert len(items) == len(HOSTILE), [e[2] for e in items]
    for number, (item, text) in enumerate(zip(items, HOSTILE), 1):
        assert item[2].startswith(f"{number}. fill("), item[2]
    bars = [e for e in elements if e[0] == "div" and "title" in e[1]]
    assert len(bars) == len(HOSTILE)
    # The page opens at the failed step, whose reason is the text as it is.
    reasons = [e[2] for e in elements if e[0] == "pre" and "reason" in _classes(e)]
    assert reasons == [SHOWN[HOSTILE[0]]]
    assert [e[2] for e in elements if e[0] == "title"] == [data["title"]]
    # Nothing in the data became an element of its own.
    assert len([e for e in elements if e[0] == "script"]) == 2


def test_the_last_step_shows_the_applications_output_as_it_was(tmp_path):
    log = "".join(f"{text}\n" for text in HOSTILE if "\x00" not in text)
    data = {"title": "output", "status": "passed", "failure": None, "video": None, "log": log,
            "steps": [{"kind": "call", "method": "keyType", "params": [HOSTILE[0], False],
                       "start": 0.0, "duration": 0.1, "result": "true", "error": None,
                       "reason": None, "status": "passed"}]}
    page = tmp_path / "trace.html"
    write_html(data, str(page))
    elements = _elements(_chromium_dom(page, tmp_path / "profile"))
    shown = [e[2] for e in elements if e[0] == "pre" and "log" in _classes(e)]
    assert shown == [log.replace("\ud800", "\ufffd")]


# -- the inspector -----------------------------------------------------------------------------

def _node(name, x, children=(), items=()):
    return {"name": name, "objectName": name, "class": "QWidget", "visible": True,
            "enabled": True, "focus": False, "buttonText": None, "reason": "",
            "contextMenu": False, "contextMenuTarget": None, "contextMenuReason": "",
            "menuBar": None, "geometry": {"x": x, "y": 10, "width": 40 + x, "height": 30},
            "children": list(children), "childrenLeftOut": 0, "items": list(items),
            "itemsLeftOut": 0}


def _hostile_tree():
    items = [{"name": "Window.List." + text, "kind": "list item", "text": text,
              "children": [], "itemsLeftOut": 0} for text in HOSTILE]
    widgets = [_node(text, 20 + 3 * i) for i, text in enumerate(HOSTILE)]
    return [_node("Window", 0, widgets + [_node("Window.List", 1, items=items)])]


def test_the_inspector_page_draws_every_rectangle_and_name(tmp_path):
    tree = _hostile_tree()
    page = tmp_path / "widgets.html"
    page.write_text(inspector.html_page(tree, b"", title="widgets " + HOSTILE[0]),
                    encoding="utf-8")
    elements = _elements(_chromium_dom(page, tmp_path / "profile"))

    boxes = [e for e in elements if e[0] == "div" and "widget" in _classes(e)]
    widget_names = ["Window", "Window.List"] + HOSTILE
    assert sorted(e[1]["data-name"] for e in boxes) == sorted(SHOWN.get(n, n)
                                                             for n in widget_names)
    body = [e for e in elements if e[0] == "body"]
    assert body[0][1].get("data-rectangles") == str(len(widget_names))
    names = [e[2] for e in elements if e[0] == "span" and "name" in _classes(e)]
    assert sorted(names) == sorted(
        [SHOWN.get(n, n) for n in widget_names] +
        ["Window.List." + SHOWN[text] for text in HOSTILE])
    assert len([e for e in elements if e[0] == "script"]) == 2


def _printed(arguments):
    class Out:
        text = ""

        def write(self, part):
            Out.text += part

    tree = _hostile_tree()
    client = SimpleNamespace(call=lambda method, *params: tree)
    args = SimpleNamespace(at=None, pick=False, json="--json" in arguments, html=None,
                           why="--why" in arguments)
    assert inspector.run(client, args, Out()) == 0
    return tree, Out.text


@pytest.mark.parametrize("arguments", [(), ("--why",), ("--json",)])
def test_the_inspector_prints_no_character_a_terminal_acts_on(arguments):
    tree, printed = _printed(arguments)
    # Encodable (no lone surrogate), and nothing but printable characters, spaces and the
    # line ends of its own.
    printed.encode("utf-8")
    raw = {c for c in printed if not c.isprintable() and c not in " \n"}
    assert raw == set(), sorted(map(hex, map(ord, raw)))
    if "--json" in arguments:
        assert json.loads(printed) == tree
    else:
        assert "\\x1b]0;retitled\\x07" in printed
        assert "nul\\x00after" in printed and "a\\u2028b" in printed
        assert "lone \\ud800 surrogate" in printed
        # A name's own backslash is kept: it is what a test writes.
        assert "trailing backslash \\  QWidget" in printed


# -- the recorder ------------------------------------------------------------------------------

def _hostile_steps():
    steps = []
    for text in HOSTILE:
        steps.append({"function": "mouseLeftClick", "arguments": ["Window." + text],
                      "comment": "the click was on " + text})
        steps.append({"function": "keyType", "arguments": [text, False], "comment": ""})
        steps.append({"function": "", "arguments": [],
                      "comment": f"chose the menu item 'Save.{text}', whose text holds a \".\""})
    return steps


def test_the_script_of_hostile_texts_compiles_and_means_each_text(tmp_path):
    steps = _hostile_steps()
    checks = [(1, check_line("Window." + text, "text", text)) for text in HOSTILE]
    path = str(tmp_path / "test_session.py")
    text = checked_script(steps, path, "/opt/app --name '" + HOSTILE[8] + "'", checks)
    compile(text, path, "exec")
    text.encode("utf-8")
    raw = {c for c in text if not c.isprintable() and c not in " \n"}
    assert raw == set(), sorted(map(hex, map(ord, raw)))
    # Each line is a line of its own: no comment runs on into code, no literal spans two.
    test = [n for n in ast.parse(text).body if isinstance(n, ast.FunctionDef)][0]
    calls = [n.value for n in test.body]
    typed = [ast.literal_eval(c.args[0]) for c in calls if c.func.attr == "keyType"]
    assert typed == HOSTILE
    clicked = [ast.literal_eval(c.args[0]) for c in calls if c.func.attr == "mouseLeftClick"]
    assert clicked == ["Window." + t for t in HOSTILE]
    assert len(calls) == 2 * len(HOSTILE) + len(checks)
    comments = [line.strip() for line in text.splitlines() if line.strip().startswith("#")]
    assert any("Save.nul\\x00after" in line for line in comments)
    assert any("\\x1b]0;retitled\\x07" in line for line in comments)


def test_a_script_that_would_not_compile_is_a_reason_and_the_file_keeps_the_last_one(tmp_path):
    path = tmp_path / "test_session.py"
    session = Session(str(path))
    first = [{"function": "keyType", "arguments": [HOSTILE[7], False], "comment": ""}]
    assert session.update(first) is True
    before = path.read_text(encoding="utf-8")
    assert "lone \\ud800 surrogate" in before
    # A check line is taken as it comes: one that is not Python must not reach the file.
    session.checks.append((1, "vel.expect("))
    assert session.update(first) is False
    assert "would not compile" in session.failure
    assert path.read_text(encoding="utf-8") == before
    with pytest.raises(ScriptError):
        checked_script(first, str(path), checks=[(0, "vel.expect(")])
    session.checks.pop()
    assert session.update(first + first) is True
    assert path.read_text(encoding="utf-8").count("vel.keyType(") == 2
    assert script_text(first + first, str(path)) == path.read_text(encoding="utf-8")


# Typed into the sample application, recorded by vel.record, replayed: the texts a keyboard
# can type (the toolkit types them as a person's keys).
TYPED = "<!--<script </script> <script>alert(1)</script> ]]> \"'& \\"


def test_vel_record_writes_each_step_as_it_goes_and_the_script_replays(sample_app_argv,
                                                                        tmp_path):
    out = tmp_path / "test_hostile_session.py"
    with launch(sample_app_argv) as app:
        recorder = subprocess.Popen(
            [sys.executable, "-m", "vel.record", "--socket", app.path, "-o", str(out)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
        try:
            assert wait_until(lambda: app.isRecording() is True), "the recorder started"
            assert app.mouseLeftClick("MainWindow.NameEdit") is True
            assert app.keyType(TYPED, False) is True
            assert app.keyPressAndRelease("Key_Tab", False) is True
            # Written while the recording goes on, not only at its end.
            assert wait_until(lambda: out.exists() and "Key_Tab" in out.read_text("utf-8")), (
                out.read_text("utf-8") if out.exists() else "no file")
            recorder.send_signal(signal.SIGTERM)
            _, errors = recorder.communicate(timeout=WAIT_SECONDS)
        finally:
            if recorder.poll() is None:
                recorder.kill()
                recorder.wait(WAIT_SECONDS)
        assert recorder.returncode == 0, errors
        text = out.read_text(encoding="utf-8")
        code = compile(text, str(out), "exec")
        assert f"vel.keyType({json.dumps(TYPED)}, False)" in text, text

        assert app.fill("MainWindow.NameEdit", "") is True
        namespace = {}
        exec(code, namespace)  # noqa: S102 - the recorded script, run as pytest would
        namespace["test_hostile_session"](app)
        assert app.widgetProperty("MainWindow.NameEdit", "text") == TYPED
