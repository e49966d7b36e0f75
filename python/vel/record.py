"""Record a person's session in an application as a pytest script that replays it.

    python -m vel.record -o test_session.py -- APP ARGS...     # start APP and record
    python -m vel.record -o test_session.py --socket PATH      # attach to a running application

The application runs on $DISPLAY (where the person sees it; --display to choose another,
--xvfb for a private X server) with its automation server. Recording goes on until the
application closes or Ctrl+C (or SIGTERM); then the script is written: one test that uses the
`vel` fixture of the pytest plugin, one step per line (each raises with its reason when it
fails, and an action waits for its target first). Type c and Enter in the recorder's terminal
for a check: the next widget clicked is not clicked but becomes an expectation of what it shows
(its text, value, checked state or current item). Replay it with

    /usr/bin/python3 -m pytest -p vel.pytest_plugin test_session.py

which starts the application the way it was started for the recording (the script sets $VEL_APP
unless it is set already, or --vel-app names another).
"""

import argparse
import math
import os
import re
import select
import shlex
import shutil
import signal
import sys
import time
import unicodedata

from .client import ApplicationGone, Client, RpcError
from .inspect import terminal_text
from .launch import LaunchError, launch

# How often the steps so far are fetched, so that an application that closes loses little.
POLL_SECONDS = 0.2
_MESSAGE_PREFIX = "vel.record: "
# The line typed in the terminal that makes the next click a check, and how long the recorder
# waits for that click, in milliseconds.
CHECK_KEY = "c"
CHECK_PICK_MS = 60000
# What a check expects of a widget, the first property it has: (property, what it is checked by).
_CHECKED_PROPERTIES = (("checked", "checkable"), ("plainText", None), ("currentText", None),
                       ("value", None), ("text", None), ("currentRow", None))


# Escapes of their own in a Python string literal.
_STRING_ESCAPES = {"\\": "\\\\", '"': '\\"', "\n": "\\n", "\r": "\\r", "\t": "\\t"}


def _written_raw(character):
    # What a script may hold as it is: printable characters and spaces of any width. Not
    # controls (NUL, ESC), line or paragraph separators, format characters or lone surrogates.
    return character.isprintable() or unicodedata.category(character) == "Zs"


def python_string(text):
    """`text` as a double-quoted Python string literal that means exactly `text`: printable
    characters as they are, every other one (NUL, ESC, CR, U+2028, a lone surrogate) as an
    escape, so the literal has no raw line break and the file can be written as UTF-8."""
    out = ['"']
    for character in text:
        if character in _STRING_ESCAPES:
            out.append(_STRING_ESCAPES[character])
        elif _written_raw(character):
            out.append(character)
        else:
            out.append(terminal_text(character))
    out.append('"')
    return "".join(out)


def comment_text(text):
    """`text` for a comment line: its whitespace (line breaks too) as single spaces, every
    other character that is not printable escaped, so the comment ends where its line does."""
    return terminal_text(" ".join(str(text).split()))


def python_value(value):
    """`value` (as JSON gives it) written as a Python literal."""
    if value is None:
        return "None"
    if isinstance(value, bool):
        return "True" if value else "False"
    if isinstance(value, int):
        return repr(value)
    if isinstance(value, float):
        return repr(value) if math.isfinite(value) else f'float("{value!r}")'
    if isinstance(value, str):
        return python_string(value)
    if isinstance(value, dict):
        return "{" + ", ".join(f"{python_string(str(key))}: {python_value(item)}"
                               for key, item in value.items()) + "}"
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(python_value(item) for item in value) + "]"
    return python_string(str(value))


def step_lines(step, fixture="vel"):
    """The lines of one step: its comment (if any) as comment lines, then the call."""
    lines = []
    comment = comment_text(step.get("comment") or "")
    if comment:
        lines.append(f"# {comment}")
    function = step.get("function") or ""
    if not function:
        return lines
    if not isinstance(function, str) or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", function):
        return lines + [f"# not replayable: {python_value(function)}"]
    arguments = step.get("arguments") or []
    if not isinstance(arguments, (list, tuple)):
        arguments = [arguments]
    written = ", ".join(python_value(argument) for argument in arguments)
    lines.append(f"{fixture}.{function}({written})")
    return lines


def check_line(name, prop, value, fixture="vel"):
    """The expectation a check in the recording became."""
    target = f"{fixture}.expect({python_value(name)})"
    if prop in ("text", "plainText"):
        return f"{target}.to_have_text({python_value(value)})"
    return f"{target}.to_have_property({python_value(prop)}, {python_value(value)})"


def main_property(client, name):
    """(property, value) of what the widget `name` shows, or None when it shows none of them."""
    for prop, condition in _CHECKED_PROPERTIES:
        if condition is not None and client.call("widgetProperty", name, condition) is not True:
            continue
        value = client.call("widgetProperty", name, prop)
        if value is not None:
            return prop, value
    return None


def test_name(path):
    stem = re.sub(r"[^A-Za-z0-9_]", "_", os.path.splitext(os.path.basename(path))[0])
    if not stem.startswith("test"):
        stem = "test_" + stem
    return stem if stem.isidentifier() else "test_recorded_session"


def script_text(steps, path, app_line=None, checks=()):
    """The pytest file for `steps`, as written to `path`; `checks` are (number of steps before
    it, line) for the expectations made in check mode."""
    name = os.path.basename(path)
    head = [
        '"""Recorded by vel.record.',
        "",
        f"Replay: /usr/bin/python3 -m pytest -p vel.pytest_plugin {name}",
        '"""',
        "",
    ]
    if app_line:
        head += [
            "import os",
            "",
            "# The application that the vel fixture starts, as it was started for the recording.",
            f"os.environ.setdefault(\"VEL_APP\", {python_value(app_line)})",
            "",
        ]
    else:
        head += ["# Name the application with --vel-app or $VEL_APP.", ""]
    body = []
    pending = sorted(checks, key=lambda check: check[0])
    for index, step in enumerate(steps):
        while pending and pending[0][0] <= index:
            body.append(pending.pop(0)[1])
        body += step_lines(step)
    body += [line for _, line in pending]
    if not any(line and not line.startswith("#") for line in body):
        body.append("pass  # nothing was recorded")
    return "\n".join(head + ["", f"def {test_name(path)}(vel):"] +
                     [f"    {line}" for line in body]) + "\n"


class ScriptError(ValueError):
    """A script that would not run: the recorder's own failure, never written."""


def checked_script(steps, path, app_line=None, checks=()):
    """script_text(...), proven to be a Python module that compiles and that UTF-8 carries;
    ScriptError with the reason otherwise."""
    text = script_text(steps, path, app_line, checks)
    try:
        text.encode("utf-8")
        compile(text, path, "exec")
    except (SyntaxError, ValueError, UnicodeError) as error:
        raise ScriptError(f"the script for {len(steps)} steps would not compile: {error}") \
            from None
    return text


def write_script(path, text):
    """Writes `text` to `path` whole or not at all: a stop half-way leaves the file before."""
    folder = os.path.dirname(os.path.abspath(path))
    part = os.path.join(folder, "." + os.path.basename(path) + ".part")
    try:
        with open(part, "w", encoding="utf-8") as out:
            out.write(text)
        os.replace(part, path)
    finally:
        if os.path.exists(part):
            os.unlink(part)


class Session:
    """The script of a recording, written again whenever its steps change, so that whatever
    ends the recorder (the application crashing, a signal, a failure of its own) leaves the
    steps so far as a script that runs."""

    def __init__(self, path, app_line=None, checks=None):
        self.path = path
        self.app_line = app_line
        self.checks = [] if checks is None else checks
        self.steps = []
        self.written = None  # (number of steps, number of checks) in the file, None: no file
        self.failure = None

    def update(self, steps):
        """Writes the script of `steps` when it differs from the file; False (and `failure`
        says why) when it cannot be made or written."""
        steps = list(steps or [])
        if steps == self.steps and self.written == (len(steps), len(self.checks)):
            return True
        try:
            text = checked_script(steps, self.path, self.app_line, self.checks)
            write_script(self.path, text)
        except (ScriptError, OSError) as error:
            self.failure = str(error)
            return False
        self.steps = steps
        self.written = (len(steps), len(self.checks))
        self.failure = None
        return True


def app_line_of(argv):
    """The application's command line, its program made absolute when it is a relative path."""
    argv = list(argv)
    if argv and os.sep in argv[0] and not os.path.isabs(argv[0]) and os.path.exists(argv[0]):
        argv[0] = os.path.abspath(argv[0])
    return shlex.join(argv)


class _Stop(Exception):
    """Ctrl+C or SIGTERM."""


def _on_signal(number, frame):
    raise _Stop()


def _say(message):
    # Names and texts come from the application: nothing of theirs acts on the terminal.
    print(terminal_text(_MESSAGE_PREFIX + message, keep="\n"), file=sys.stderr, flush=True)


def _check_requested(stream):
    """True when a line of `stream` (the terminal) asks for a check; never waits."""
    if stream is None or not hasattr(stream, "fileno"):
        return False
    try:
        ready, _, _ = select.select([stream], [], [], 0)
    except (OSError, ValueError):
        return False
    if not ready:
        return False
    return stream.readline().strip().lower() == CHECK_KEY


def _make_check(client, steps, checks):
    _say("check: click the widget whose state the test should expect")
    name = client.call("pickWidget", CHECK_PICK_MS)
    if name is None:
        _say(f"no check: {client.last_reason or 'nothing was clicked'}")
        return
    shown = main_property(client, name)
    if shown is None:
        _say(f"no check: {name} shows no text, value, checked state or current item")
        return
    line = check_line(name, *shown)
    checks.append((len(steps), line))
    _say(f"check: {line}")


def record(path, process=None, poll=POLL_SECONDS, checks=None, terminal=None, on_steps=None):
    """Records on the application at socket `path` until it goes or a stop signal comes; returns
    the steps. `process` (a Popen) tells when a launched application has ended. Checks asked
    for in `terminal` (a line "c") are appended to `checks`. `on_steps` is called with the steps
    so far after each fetch."""
    steps = []
    checks = [] if checks is None else checks
    client = Client(path, strict=False)
    try:
        if not client.call("startRecording"):
            raise RpcError(-32000, "startRecording refused: " + str(client.call("lastFailureReason")))
        _say(f"recording (automation socket {path}); c and Enter: a check; Ctrl+C ends it")
        while process is None or process.poll() is None:
            steps = client.call("recordedSteps") or []
            if _check_requested(terminal):
                _make_check(client, steps, checks)
            if on_steps is not None:
                on_steps(steps)
            time.sleep(poll)
        return steps
    except ApplicationGone:
        return steps
    except _Stop:
        pass
    finally:
        client.close()
    # The connection may be cut mid-reply: the last steps come over a fresh one.
    try:
        with Client(path, timeout=10, strict=False) as final:
            return final.call("stopRecording")
    except (ApplicationGone, RpcError, OSError):
        return steps


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python -m vel.record",
        description="Record a session in an application as a pytest script that replays it.")
    parser.add_argument("-o", "--output", default="test_session.py",
                        help="the pytest file to write (default: test_session.py)")
    parser.add_argument("--socket", help="attach to the application at this automation socket")
    parser.add_argument("--app", help="with --socket: the application's command line, written "
                        "into the script for replay")
    parser.add_argument("--display", help="the X display to start the application on "
                        "(default: $DISPLAY)")
    parser.add_argument("--xvfb", action="store_true",
                        help="start the application on a private X server")
    parser.add_argument("--inject", action="store_true",
                        help="start a program that does not link the automation server, with "
                             "the injection library")
    parser.add_argument("command", nargs=argparse.REMAINDER,
                        help="-- APP ARGS...: the application to start")
    options = parser.parse_args(argv)
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if bool(command) == bool(options.socket):
        parser.error("give either -- APP ARGS... or --socket PATH")
    if command and shutil.which(command[0]) is None:
        parser.error(f"no program {command[0]!r}: not a path to a program, nor on $PATH")
    terminal = sys.stdin if sys.stdin is not None and sys.stdin.isatty() else None
    app_line = options.app if options.socket else app_line_of(command)
    session = Session(options.output, app_line)
    told = []

    def save(steps):
        # Each change of the steps is written at once; a failure is said once, and the file
        # keeps the last script that compiled.
        if not session.update(steps) and session.failure not in told:
            told.append(session.failure)
            _say(f"cannot write {options.output}: {session.failure}")

    for number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(number, _on_signal)
    status = None
    try:
        if options.socket:
            steps = record(options.socket, checks=session.checks, terminal=terminal,
                           on_steps=save)
        else:
            display = None if options.xvfb else (options.display or os.environ.get("DISPLAY"))
            try:
                with launch(command, display=display, strict=False,
                            inject=options.inject) as app:
                    _say(f"started {shlex.join(command)} on display {app.display}")
                    steps = record(app.path, process=app.process, checks=session.checks,
                                   terminal=terminal, on_steps=save)
            except LaunchError as error:
                hint = "" if options.inject else (
                    "\n(a program that does not link the automation server needs --inject)")
                _say(f"{error}{hint}")
                return 1
    except _Stop:
        if session.written is None:
            _say("stopped before recording began; nothing written")
            return 1
        steps, status = session.steps, 1
        _say("stopped while the steps were fetched")
    except (ApplicationGone, RpcError, OSError) as error:
        _say(f"cannot record: {error}")
        if session.written is None:
            return 1
        steps, status = session.steps, 1
    finally:
        for number in (signal.SIGINT, signal.SIGTERM):
            signal.signal(number, signal.SIG_DFL)
    if not session.update(steps):
        _say(f"cannot write {options.output}: {session.failure}")
        if session.written is not None:
            _say(f"{options.output} holds the script of the first {session.written[0]} steps")
        return 1
    _say(f"wrote {len(steps)} steps and {len(session.checks)} checks to {options.output}")
    return 0 if status is None else status


if __name__ == "__main__":
    sys.exit(main())
