"""Traces and videos: the recorder on a live application, and the plugin's options on a small
suite of their own (retain-on-failure keeps nothing of a passing test, a failing test's trace
opens at its failed step and its video plays)."""

import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

from evidence_support import (artifacts_folder, data_uri_image, page_screenshot, probe_video,
                              rendered_dom, trace_data)
from vel import _images
from vel.trace import SCREENSHOT_MAX_WIDTH, TraceRecorder, screen_rect

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def _colour_at(image, x, y):
    p = (y * image.width + x) * image.channels
    return tuple(image.pixels[p:p + 3])


def test_a_trace_has_every_call_and_a_marked_screenshot_after_each_action(vel, tmp_path,
                                                                           request):
    trace = TraceRecorder(vel, "small").attach()
    assert vel.mouseLeftClick("MainWindow.NameEdit")
    assert vel.keyType("abc", False)
    assert vel.widgetProperty("MainWindow.NameEdit", "text") == "abc"
    trace.finish(log="the output\n")
    page = trace.write_html(str(tmp_path / "trace.html"))

    data = trace_data(page)
    steps = data["steps"]
    assert [(s["method"], s["params"], s["status"]) for s in steps] == [
        ("mouseLeftClick", ["MainWindow.NameEdit"], "passed"),
        ("keyType", ["abc", False], "passed"),
        ("widgetProperty", ["MainWindow.NameEdit", "text"], "passed")]
    assert steps[2]["result"] == '"abc"' and "screenshot" not in steps[2]
    assert all(s["duration"] > 0 for s in steps)
    assert steps[0]["start"] <= steps[1]["start"] <= steps[2]["start"]
    assert data["log"] == "the output\n" and data["status"] == "passed"

    click = data_uri_image(steps[0]["screenshot"])
    assert click.width <= SCREENSHOT_MAX_WIDTH
    factor = -(-1920 // click.width)
    # The target's outline just outside its rectangle, the pointer's cross beside its centre.
    x, y, w, h = screen_rect(vel, "MainWindow.NameEdit")
    assert _colour_at(click, x // factor - 1, (y + h // 2) // factor) == _images.TARGET_COLOUR
    centre = (x + w // 2) // factor, (y + h // 2) // factor
    assert _colour_at(click, centre[0] + 5, centre[1]) == _images.MARK_COLOUR
    assert _colour_at(click, *centre) != _images.MARK_COLOUR, "the cross is hollow"
    typed = data_uri_image(steps[1]["screenshot"])
    assert typed.pixels != click.pixels, "the screenshot after typing shows the text"

    dom = rendered_dom(page)
    assert dom.count("<li") == 3 and 'data-step="2"' in dom
    assert "the screen after step 2" in dom, "a query shows the screen of the action before it"
    page_screenshot(page, os.path.join(artifacts_folder(request.config, "trace"), "page.png"))


SUITE = '''
def test_passes(vel):
    assert vel.mouseLeftClick("MainWindow.NameEdit")
    assert vel.keyType("fine", False)

def test_fails(vel):
    assert vel.mouseLeftClick("MainWindow.NameEdit")
    assert vel.keyType("typed", False)
    # A bounded wait that runs out: the video's last second must be in the file.
    assert vel.waitForWidget("MainWindow.NoSuchWidget", 1500)
'''


def test_retain_on_failure_keeps_the_failed_tests_trace_and_video_only(tmp_path, request,
                                                                       sample_app_argv):
    (tmp_path / "test_suite.py").write_text(SUITE)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    artifacts = tmp_path / "run" / "artifacts"
    report = tmp_path / "run" / "report.xml"
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    run = subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-q", str(tmp_path / "test_suite.py"), "--rootdir", str(tmp_path),
         "--vel-app", " ".join(app), "--vel-artifacts", str(artifacts),
         "--vel-video", "retain-on-failure", "--junitxml", str(report)],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=240)
    assert run.returncode == 1, run.stdout + run.stderr
    kept = sorted(os.listdir(artifacts))
    # The test's readable id and 8 hex digits of its hash.
    assert len(kept) == 1 and re.fullmatch(r".*test_fails-[0-9a-f]{8}", kept[0]), kept
    cases = {case.get("name"): case for case in ElementTree.parse(report).iter("testcase")}
    properties = {p.get("name"): p.get("value") for p in cases["test_fails"].iter("property")}
    assert not list(cases["test_passes"].iter("property"))

    data = trace_data(properties["vel_trace"])
    methods = [s["method"] for s in data["steps"]]
    assert methods == ["mouseLeftClick", "keyType", "waitForWidget", "test failed"]
    failed = data["steps"][2]
    assert failed["status"] == "failed" and "NoSuchWidget" in failed["reason"]
    assert data["opened"] == 2 and data["status"] == "failed"
    assert data_uri_image(data["steps"][3]["screenshot"]).width > 0, "the screen at the failure"
    assert data["video"] == "video.webm"
    dom = rendered_dom(properties["vel_trace"])
    assert 'data-step="2"' in dom and "NoSuchWidget" in dom
    page_screenshot(properties["vel_trace"],
                    os.path.join(artifacts_folder(request.config, "failed-trace"), "page.png"))

    # The merged report's page links the trace, which the merge copied with its video.
    merged = tmp_path / "merged"
    run = subprocess.run([os.path.join(REPOSITORY, "scripts", "merge-reports"), str(tmp_path / "run"),
                          "-o", str(merged)], capture_output=True, text=True, timeout=60)
    assert run.returncode == 1, run.stdout + run.stderr  # a test failed
    index = (merged / "index.html").read_text()
    link = "artifacts/" + os.path.relpath(properties["vel_trace"], tmp_path)
    assert f"href='{link}'>trace" in index, index[-3000:]
    assert os.path.isfile(merged / link)
    assert os.path.isfile(os.path.join(os.path.dirname(merged / link), "video.webm"))

    video = properties["vel_video"]
    assert os.path.dirname(video) == os.path.dirname(properties["vel_trace"])
    duration, frames = probe_video(video)
    # Recording ran from before the first step to after the 1.5 s wait ran out.
    assert duration >= 1.5 and frames >= 12, (duration, frames)
