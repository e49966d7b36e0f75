"""Reading what the evidence plugin leaves: a trace page's data, a page as headless Chromium
renders it, a video as ffprobe sees it."""

import base64
import json
import os
import re
import shutil
import subprocess

import pytest

from vel import _images

CHROMIUM_SECONDS = 60
# Chromium runs the page's script before it dumps the document, within this much virtual time.
CHROMIUM_BUDGET_MS = "3000"
_DATA = re.compile(r'<script type="application/json" id="trace-data">(.*?)</script>', re.S)


def trace_data(path):
    with open(path, encoding="utf-8") as page:
        found = _DATA.search(page.read())
    assert found, f"no trace data in {path}"
    return json.loads(found.group(1).replace("<\\/", "</"))


def data_uri_image(uri):
    assert uri and uri.startswith("data:image/png;base64,"), uri and uri[:40]
    return _images.decode_png(base64.b64decode(uri.split(",", 1)[1]))


def _chromium(arguments):
    program = shutil.which("chromium")
    if program is None:
        pytest.skip("chromium is not installed (scripts/setup installs it)")
    command = [program, "--headless", "--disable-gpu", "--window-size=1400,1000",
               f"--virtual-time-budget={CHROMIUM_BUDGET_MS}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    home = os.environ.get("TMPDIR", "/tmp")
    run = subprocess.run(command + arguments, capture_output=True, text=True,
                         timeout=CHROMIUM_SECONDS, env=dict(os.environ, HOME=home))
    return run


def rendered_dom(page):
    """The page's document after its script ran, as headless Chromium has it."""
    run = _chromium(["--dump-dom", f"file://{os.path.abspath(page)}"])
    assert run.returncode == 0, run.stderr[-2000:]
    return run.stdout


def page_screenshot(page, png_path):
    """A screenshot of the page as Chromium shows it, kept with the test's artifacts."""
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    run = _chromium([f"--screenshot={png_path}", f"file://{os.path.abspath(page)}"])
    assert run.returncode == 0 and os.path.getsize(png_path) > 0, run.stderr[-2000:]
    return _images.decode_png(open(png_path, "rb").read())


def probe_video(path):
    """(duration in seconds, frames) of a video, as ffprobe reads it by decoding every frame."""
    run = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries", "stream=nb_read_frames:format=duration", "-of", "json", path],
        capture_output=True, text=True, timeout=CHROMIUM_SECONDS)
    assert run.returncode == 0, run.stderr
    info = json.loads(run.stdout)
    return float(info["format"]["duration"]), int(info["streams"][0]["nb_read_frames"])


def artifacts_folder(config, name):
    folder = os.path.join(config.getoption("vel_artifacts"), "evidence", name)
    os.makedirs(folder, exist_ok=True)
    return folder
