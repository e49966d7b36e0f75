"""The trace of a test: every call made through the client, with what the screen showed.

A TraceRecorder listens on a client's `observers`: each call gives a step (method, parameters,
start, duration, result, reason); after each action, and once at a failure, it takes a
screenshot from the X server itself (scaled down, the target's rectangle and the pointer
marked). `write_html` makes one self-contained page of it: no server, no network, the images
inline. The C++ showcase's steps, written as JSON, become the same page:

    python3 -m vel.trace STEPS.json -o report.html
"""

import argparse
import base64
import html
import json
import os
import re
import sys
import time
import weakref

from . import _images, _safefiles
from .client import Client
from .xdisplay import Display, DisplayError

# Screenshots in a trace are at most this wide (a 1920-pixel screen is halved).
SCREENSHOT_MAX_WIDTH = 1024
# The application's output kept in a trace: its end, when longer.
LOG_TAIL_CHARACTERS = 200_000
# The recorder's own look-ups (a reason, a target's rectangle) wait at most this long: an
# application that does not answer them must not hold the test for the client's long bound.
LOOKUP_TIMEOUT = 5.0
# A result longer than this (a widget tree) is cut in the page.
RESULT_CHARACTERS = 4000
# Calls that change the screen, with the position of their widget-name parameter (None: none).
ACTIONS = {
    "keyPress": None, "keyRelease": None, "keyPressAndRelease": None, "keyDelete": None,
    "keyType": None, "keyAccel": None, "typeWithModifiers": None, "keySequence": None,
    "fill": 0, "mouseMove": 0, "AMouseMove": None, "mouseClick": 0, "AMouseClick": None,
    "mouseDoubleClick": 0, "mousePress": 0, "mouseRelease": None, "mouseLeftClick": 0,
    "mouseRightClick": 0, "mouseLeftDoubleClick": 0, "mouseRightDoubleClick": 0,
    "revealWidget": 0, "dragAndDrop": None, "dragAndDropSmoothly": 1,
    "maximizeAppMainWindow": None, "activateWindow": 0, "menuBarSelect": None,
    "subMenuBarSelect": None, "contextMenuSelect": 0, "openTreeNode": 0,
    "openEachNodeInTreeHierarchy": 0, "Vel_KeyboardDevice.press": None,
    "Vel_KeyboardDevice.release": None, "Vel_KeyboardDevice.type": None,
    "Vel_MouseDevice.press": None, "Vel_MouseDevice.release": None,
    "Vel_MouseDevice.move": None, "Vel_MouseDevice.walk": None,
}

_recorders = weakref.WeakKeyDictionary()


def recorder_of(app):
    """The TraceRecorder attached to `app` last, or None."""
    try:
        attached = _recorders.get(app)
    except TypeError:
        return None
    return attached[-1] if attached else None


def _failed(record):
    if "failed" in record:
        return bool(record["failed"])
    if record.get("error"):
        return True
    result = record.get("result")
    return result is False or (isinstance(result, int) and not isinstance(result, bool)
                               and result < 0 and record.get("method") == "subMenuBarSelect")


def _record_of(method, params, start, duration, result, reason, error):
    # The client's clock is monotonic; the trace's steps are placed on the wall clock.
    wall = time.time() - (time.monotonic() - start)
    return {"method": method, "params": list(params), "start": wall, "duration": duration,
            "result": result, "reason": reason, "error": error}


def _short(value):
    if value is None:
        return None
    text = json.dumps(value, ensure_ascii=False, default=str)
    return text if len(text) <= RESULT_CHARACTERS else text[:RESULT_CHARACTERS] + " …"


def _data_uri(png):
    return "data:image/png;base64," + base64.b64encode(png).decode("ascii")


def screen_rect(client, name):
    """(x, y, width, height) of the target `name` on the screen (a widget, an item of a view, a
    menu item), or None. One request: the application's own look-up, nothing else read; each
    reply carries its own reason, so looking changes nothing the test's calls said."""
    # Geometry is a decoration: whatever fails, the step is kept without it.
    try:
        g = client.call("targetGeometry", name, strict=False)
    except Exception:  # noqa: BLE001 - an application that is gone, a call given up on
        return None
    if not g:
        return None
    return (int(g["x"]), int(g["y"]), int(g["width"]), int(g["height"]))


class TraceRecorder:
    """Records the calls of `app` (a launched Application or a Client with `observers`)."""

    def __init__(self, app, title, display=None, xauthority=None, screenshots=True,
                 max_width=SCREENSHOT_MAX_WIDTH):
        self.app = app
        self.title = title
        self.display = display or getattr(app, "display", None) or os.environ.get("DISPLAY")
        self.xauthority = xauthority or getattr(app, "xauthority", None)
        self.screenshots = screenshots
        self.max_width = max_width
        self.started = time.time()
        self.steps = []
        self.failure = None
        self.log = ""
        self.video = None
        self._x = None
        self._side = None
        self._busy = False

    # -- listening -------------------------------------------------------------------------

    def attach(self):
        observers = getattr(self.app, "observers", None)
        if observers is None:
            raise TypeError("the client has no observers list to record its calls from")
        observers.append(self.observe)
        _recorders.setdefault(self.app, []).append(self)
        return self

    def detach_observer(self):
        """Stops recording calls; the trace can still take its failure screenshot."""
        observers = getattr(self.app, "observers", None)
        if observers is not None and self.observe in observers:
            observers.remove(self.observe)

    def detach(self):
        self.detach_observer()
        attached = _recorders.get(self.app, [])
        if self in attached:
            attached.remove(self)
        for connection in (self._x, self._side):
            if connection is not None:
                try:
                    connection.close()
                except OSError:
                    pass
        self._x = self._side = None

    def observe(self, *call):
        """One finished call, as the client tells its observers: (method, params, start,
        duration, result, reason, error), `start` from time.monotonic(); or one record
        {'method', 'params', 'start', 'duration', 'result', 'error', and where known 'reason'
        and 'failed'}, `start` from time.time()."""
        record = call[0] if len(call) == 1 and isinstance(call[0], dict) else _record_of(*call)
        if self._busy:
            return
        self._busy = True
        try:
            self._add_call(record)
        except Exception as error:  # noqa: BLE001 - a trace never fails the test it records
            self.steps.append({
                "kind": "call", "method": record.get("method", "?"),
                "params": list(record.get("params") or ()),
                "start": record.get("start", time.time()) - self.started,
                "duration": record.get("duration", 0.0), "result": None,
                "error": f"the trace could not record this call: {error}", "reason": None,
                "status": "failed" if _failed(record) else "passed"})
        finally:
            self._busy = False

    def side_client(self):
        """A connection of our own, so our look-ups pass the test's client by."""
        if self._side is None:
            try:
                # Raw results where the client can give them: a look-up that finds nothing
                # is an answer here, not a failure.
                self._side = Client(self.app.path, timeout=LOOKUP_TIMEOUT, strict=False)
            except TypeError:
                self._side = Client(self.app.path, timeout=LOOKUP_TIMEOUT)
        return self._side

    def _add_call(self, record):
        method = record.get("method", "?")
        params = list(record.get("params") or ())
        failed = _failed(record)
        reason = record.get("reason")
        if failed and reason is None and not record.get("error"):
            # The client gave no reason of its own: ask before anything else can replace it.
            try:
                reason = self.side_client().call("lastFailureReason")
            except Exception:  # noqa: BLE001 - a trace without the reason is still a trace
                reason = None
        error = record.get("error")
        step = {
            "kind": "call",
            "method": method,
            "params": params,
            "start": record.get("start", time.time()) - self.started,
            "duration": record.get("duration", 0.0),
            "result": _short(record.get("result")),
            "error": str(error) if error else None,
            "reason": reason or None,
            "status": "failed" if failed else "passed",
        }
        if self.screenshots and (method in ACTIONS or failed):
            target = None
            index = ACTIONS.get(method)
            if not failed and index is not None and len(params) > index and isinstance(
                    params[index], str):
                target = screen_rect(self.side_client(), params[index])
            step["screenshot"] = self._screenshot(target)
        self.steps.append(step)

    # -- screenshots -----------------------------------------------------------------------

    def _screenshot(self, target=None):
        """A data: URI of the screen now, scaled, the target and the pointer marked; None when
        the X server cannot be read."""
        try:
            if self._x is None:
                self._x = Display(self.display, self.xauthority)
            width, height, pixels = self._x.grab()
            pointer = self._x.pointer()
        except (DisplayError, OSError):
            self._x = None
            return None
        factor = 1
        while width > self.max_width and width >= 2 and height >= 2:
            width, height, pixels = _images.halved_bgrx(width, height, pixels)
            factor *= 2
        image = _images.Image.from_bgrx(width, height, pixels)
        if target:
            x, y, w, h = (v // factor for v in target)
            image.draw_rectangle(x - 1, y - 1, w + 2, h + 2, _images.TARGET_COLOUR)
        image.draw_pointer(pointer[0] // factor, pointer[1] // factor)
        return _data_uri(image.png())

    # -- the end of the test ---------------------------------------------------------------

    def add_check(self, what, params, started, passed, message, images=()):
        """A check of the test's own (a snapshot comparison) as a step, with its images as
        (label, PNG bytes); `started` is its time.time() at the start."""
        self.steps.append({
            "kind": "call", "method": what, "params": list(params),
            "start": started - self.started, "duration": time.time() - started,
            "result": message if passed else None, "error": None,
            "reason": None if passed else message,
            "status": "passed" if passed else "failed",
            "images": [{"label": label, "image": _data_uri(png)} for label, png in images]})

    def mark_failure(self, failure):
        """The test failed: one more step, with the screen at that moment."""
        if self.failure is not None:
            return
        self.failure = failure or "the test failed"
        step = {"kind": "failure", "method": "test failed", "params": [],
                "start": time.time() - self.started, "duration": 0.0, "result": None,
                "error": self.failure, "reason": None, "status": "failed"}
        if self.screenshots:
            step["screenshot"] = self._screenshot()
        self.steps.append(step)

    def finish(self, failure=None, log=None):
        """Ends the trace (a failure not marked yet is marked now) and closes its
        connections; `log` is the application's output (default: all of app.log())."""
        if failure:
            self.mark_failure(failure)
        if log is None and hasattr(self.app, "log"):
            log = self.app.log()
        self.log = (log or "")[-LOG_TAIL_CHARACTERS:]
        self.detach()

    def data(self):
        return {"title": self.title, "status": "failed" if self.failure else "passed",
                "started": self.started, "steps": self.steps, "failure": self.failure,
                "log": self.log, "video": self.video}

    def write_html(self, path, mode=None):
        write_html(self.data(), path, mode)
        return path


def _opened_step(steps):
    """The step the page opens at: the first failed call (or showcase step), else the
    failure, else the last."""
    for kinds in (("call", "step"), ("failure",)):
        for index, step in enumerate(steps):
            if step.get("status") == "failed" and step.get("kind", "call") in kinds:
                return index
    return len(steps) - 1


# What JSON text must not hold raw inside a <script> element: "<" and ">" ("</script>" ends
# it, "<!--<script" hides the rest of the page from its end tag), "&", and the two line
# separators older script engines took for line ends.
_SCRIPT_UNSAFE = re.compile("[<>&\u2028\u2029]")
# A lone surrogate: no UTF-8 page can carry it, and a browser shows U+FFFD for it at best.
_LONE_SURROGATE = re.compile("[\ud800-\udfff]")


def script_json(text):
    """JSON text made safe to embed in a <script> element: the characters above as \\uXXXX
    escapes, which mean the same inside a JSON string (the only place JSON holds them), and a
    lone surrogate as the \\ufffd that a page shows for it."""
    text = _LONE_SURROGATE.sub("\\\\ufffd", text)
    return _SCRIPT_UNSAFE.sub(lambda match: "\\u%04x" % ord(match.group()), text)


def html_text(value):
    """`value` as text in HTML (an element's text or a quoted attribute): escaped, and lone
    surrogates (which no page can be written with) as U+FFFD."""
    return html.escape(_LONE_SURROGATE.sub("\ufffd", str(value)))


def render_html(data):
    """One self-contained HTML page of a trace's data (as TraceRecorder.data() gives it)."""
    steps = data.get("steps") or []
    payload = dict(data, opened=_opened_step(steps))
    embedded = script_json(json.dumps(payload, ensure_ascii=False, default=str))
    title = html_text(data.get("title") or "trace")
    status = "failed" if data.get("status") == "failed" else "passed"
    video = data.get("video")
    video_html = (f"<details class='video'><summary>video: <a href='{html_text(video)}'>"
                  f"{html_text(os.path.basename(video))}</a></summary>"
                  f"<video src='{html_text(video)}' controls muted width='640'></video>"
                  f"</details>" if video else "")
    return _PAGE.format(title=title, status=status, data=embedded, video=video_html)


def write_html(data, path, mode=None):
    """Writes the page as `path`, never through a link there. With `mode` (a test's artifact)
    the folder must be ours and private to us and the page gets that mode; without, the folder
    is made if missing and the mode is the umask's."""
    if mode is not None:
        return _safefiles.write_artifact(path, render_html(data), mode)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    return _safefiles.write_file(path, render_html(data))


_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ font: 14px sans-serif; margin: 0; color: #222; }}
header {{ padding: 8px 16px; border-bottom: 1px solid #ccc; }}
header h1 {{ font-size: 18px; margin: 0 0 4px 0; }}
.passed-badge, .failed-badge {{ padding: 1px 8px; border-radius: 8px; color: #fff; }}
.passed-badge {{ background: #2a7d2a; }} .failed-badge {{ background: #c62828; }}
#timeline {{ position: relative; height: 22px; background: #f2f2f2; margin: 6px 0; }}
#timeline div {{ position: absolute; top: 3px; height: 16px; min-width: 3px;
  background: #6d8fd1; cursor: pointer; }}
#timeline div.failed {{ background: #c62828; }} #timeline div.selected {{ outline: 2px solid #000; }}
main {{ display: flex; height: calc(100vh - 90px); }}
#steps {{ width: 34%; overflow: auto; border-right: 1px solid #ccc; margin: 0; padding: 0; }}
#steps li {{ list-style: none; padding: 4px 8px; border-bottom: 1px solid #eee; cursor: pointer;
  font-family: monospace; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }}
#steps li.failed {{ color: #c62828; }} #steps li.selected {{ background: #dbe6fb; }}
#steps li .ms {{ float: right; color: #888; }}
#detail {{ flex: 1; overflow: auto; padding: 8px 16px; }}
#detail img {{ max-width: 100%; border: 1px solid #999; }}
#detail pre {{ background: #f7f7f7; padding: 6px; white-space: pre-wrap; word-break: break-all; }}
.reason {{ color: #c62828; }}
</style></head>
<body>
<header><h1>{title} <span class="{status}-badge" id="status">{status}</span></h1>
<div id="timeline"></div>{video}</header>
<main><ol id="steps"></ol><section id="detail"></section></main>
<script type="application/json" id="trace-data">{data}</script>
<script>
(function () {{
  var data = JSON.parse(document.getElementById("trace-data").textContent);
  var steps = data.steps || [];
  var list = document.getElementById("steps"), detail = document.getElementById("detail");
  var timeline = document.getElementById("timeline");
  var end = 0;
  steps.forEach(function (s) {{ end = Math.max(end, s.start + s.duration); }});
  end = end || 1;
  function text(tag, content, cls) {{
    var e = document.createElement(tag); e.textContent = content;
    if (cls) e.className = cls; return e;
  }}
  function label(s) {{
    if (s.kind === "failure" || s.kind === "step") return s.method;
    return s.method + "(" + (s.params || []).map(function (p) {{
      return JSON.stringify(p); }}).join(", ") + ")";
  }}
  function select(i) {{
    document.querySelectorAll(".selected").forEach(function (e) {{
      e.classList.remove("selected"); }});
    if (i < 0 || i >= steps.length) return;
    list.children[i].classList.add("selected");
    timeline.children[i].classList.add("selected");
    var s = steps[i];
    detail.innerHTML = "";
    detail.setAttribute("data-step", String(i));
    detail.appendChild(text("h2", (i + 1) + ". " + label(s)));
    detail.appendChild(text("p", "status: " + s.status + " \\u00b7 at " + s.start.toFixed(3) +
      " s \\u00b7 took " + (s.duration * 1000).toFixed(1) + " ms", "status-line"));
    if ((s.params || []).length) {{
      detail.appendChild(text("h3", "parameters"));
      detail.appendChild(text("pre", JSON.stringify(s.params, null, 1), "params"));
    }}
    if (s.result !== null && s.result !== undefined) {{
      detail.appendChild(text("h3", "result"));
      detail.appendChild(text("pre", s.result, "result"));
    }}
    if (s.checked) {{ detail.appendChild(text("h3", "what was checked"));
      detail.appendChild(text("pre", s.checked, "checked")); }}
    if (s.error) {{ detail.appendChild(text("h3", "error"));
      detail.appendChild(text("pre", s.error, "reason")); }}
    if (s.reason) {{ detail.appendChild(text("h3", "reason"));
      detail.appendChild(text("pre", s.reason, "reason")); }}
    // A step without a screenshot of its own (a query) shows the last one before it.
    var shot = i;
    while (shot >= 0 && !steps[shot].screenshot) shot--;
    if (shot >= 0) {{
      if (shot !== i) detail.appendChild(text("h3", "the screen after step " + (shot + 1)));
      var img = document.createElement("img"); img.src = steps[shot].screenshot;
      img.alt = "the screen after step " + (shot + 1); detail.appendChild(img);
    }}
    (s.images || []).forEach(function (a) {{
      detail.appendChild(text("h3", a.label));
      var img = document.createElement("img"); img.src = a.image; img.alt = a.label;
      detail.appendChild(img);
    }});
    if (i === steps.length - 1 && data.log) {{
      detail.appendChild(text("h3", "application output"));
      detail.appendChild(text("pre", data.log, "log"));
    }}
    list.children[i].scrollIntoView({{block: "nearest"}});
  }}
  steps.forEach(function (s, i) {{
    var li = text("li", (i + 1) + ". " + label(s), s.status);
    li.appendChild(text("span", (s.duration * 1000).toFixed(0) + " ms", "ms"));
    li.onclick = function () {{ select(i); }};
    list.appendChild(li);
    var bar = document.createElement("div");
    bar.className = s.status;
    bar.style.left = (100 * s.start / end) + "%";
    bar.style.width = (100 * s.duration / end) + "%";
    bar.title = label(s);
    bar.onclick = function () {{ select(i); }};
    timeline.appendChild(bar);
  }});
  select(data.opened);
}})();
</script></body></html>
"""


def _inline_screenshots(data, folder):
    """Steps that name a screenshot file (the C++ showcase's) get it inline."""
    for step in data.get("steps") or ():
        shot = step.get("screenshot")
        if shot and not shot.startswith("data:"):
            path = shot if os.path.isabs(shot) else os.path.join(folder, shot)
            try:
                with open(path, "rb") as png:
                    step["screenshot"] = _data_uri(png.read())
            except OSError:
                step["screenshot"] = None
    return data


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m vel.trace",
                                     description="Render a trace's steps (JSON) as one page.")
    parser.add_argument("steps", help="the JSON of the steps (title, status, steps, log)")
    parser.add_argument("-o", "--output", required=True, help="the HTML page to write")
    options = parser.parse_args(argv)
    try:
        with open(options.steps, encoding="utf-8") as source:
            data = json.load(source)
    except (OSError, ValueError) as error:
        print(f"vel.trace: cannot read {options.steps}: {error}", file=sys.stderr)
        return 2
    data.setdefault("steps", [])
    for step in data["steps"]:
        for key, default in (("kind", "call"), ("params", []), ("start", 0.0),
                             ("duration", 0.0), ("status", "passed"), ("result", None)):
            step.setdefault(key, default)
    _inline_screenshots(data, os.path.dirname(os.path.abspath(options.steps)))
    write_html(data, options.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
