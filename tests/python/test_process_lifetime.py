"""Nothing we start outlives the test process: a Python child launches the sample application
(Xvfb, the window manager, the application, whatever the application starts, even in a session
of its own, and ffmpeg recording the display) and is killed with SIGKILL; a few seconds later
none of those processes remains and the launch's folder is gone."""

import json
import os
import signal
import subprocess
import sys
import time

import pytest

import vel.video

# What the child does: launch, say what runs, and wait to be killed.
CHILD = r"""
import json, os, sys, time
import vel
from vel.launch import LIFETIME_VARIABLE
from vel.video import VideoRecorder
argv, video = json.loads(sys.argv[1]), sys.argv[2] == "video"
with vel.launch(argv, timeout=60) as app:
    app.version()
    recorder = None
    if video:
        recorder = VideoRecorder.for_app(app, os.path.join(sys.argv[3], "run.webm")).start()
    pids = {"manager": app.window_manager.pid, "app": app.pid,
            "ffmpeg": recorder.process.pid if recorder else None}
    folder = os.path.dirname(app.path)
    print(json.dumps({"pids": pids, "folder": folder,
                      "marker": LIFETIME_VARIABLE + "=" + app.environment[LIFETIME_VARIABLE]}),
          flush=True)
    time.sleep(600)
"""
# The watchdog ends them in about 2 s on an idle machine (SIGTERM, then SIGKILL 2 s later): the
# bound only catches a process left running, with room for a busy machine.
GONE_SECONDS = 30.0
LAUNCH_SECONDS = 90.0
# A descendant that leaves the application's session, as a bus daemon does.
DETACHED = "setsid sleep 600 & exec \"$@\""


def alive(pid):
    """True while `pid` runs (a zombie has ended: its parent only has not read its status)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False


def carrying(marker):
    """The live processes of this user whose environment holds `marker`."""
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/environ", "rb") as environ:
                if marker.encode() in environ.read().split(b"\0") and alive(int(name)):
                    found.append(int(name))
        except OSError:
            pass
    return found


def descriptions(pids):
    out = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                words = cmdline.read().split(b"\0")
            out.append(f"{pid}: " + b" ".join(words).decode("utf-8", "replace"))
        except OSError:
            out.append(f"{pid}: gone")
    return out


CASES = [
    pytest.param("plain", False, id="xvfb-manager-app"),
    pytest.param("detached", False, id="a-descendant-in-its-own-session"),
    pytest.param("plain", True, id="with-ffmpeg"),
]


@pytest.mark.parametrize("how,video", CASES)
def test_a_killed_test_process_leaves_nothing_running(sample_app_argv, tmp_path, how, video):
    if video and not vel.video.ffmpeg_available():
        pytest.skip("ffmpeg is not installed (scripts/setup installs it)")
    argv = list(sample_app_argv)
    if how == "detached":
        argv = ["sh", "-c", DETACHED, "sh"] + argv
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD,
         json.dumps(argv), "video" if video else "none", str(tmp_path)],
        stdout=subprocess.PIPE, env=environment)
    try:
        line = b""
        deadline = time.monotonic() + LAUNCH_SECONDS
        while not line and child.poll() is None and time.monotonic() < deadline:
            line = child.stdout.readline()
        assert line, f"the child launched nothing (status {child.poll()})"
        state = json.loads(line)
        marker = state["marker"]
        before = carrying(marker)
        launched = [pid for pid in state["pids"].values() if pid]
        assert set(launched) <= set(before), (launched, before)
        # Xvfb, the manager and the application at least; the detached sleep and ffmpeg too.
        assert len(before) >= 3 + (how == "detached") + video, descriptions(before)
    finally:
        child.send_signal(signal.SIGKILL)
        child.wait()
        child.stdout.close()
    deadline = time.monotonic() + GONE_SECONDS
    while carrying(marker) and time.monotonic() < deadline:
        time.sleep(0.05)
    left = carrying(marker)
    assert not left, "still running after the SIGKILL:\n" + "\n".join(descriptions(left))
    assert not [pid for pid in before if alive(pid)], descriptions(before)
    while os.path.exists(state["folder"]) and time.monotonic() < deadline + 1.0:
        time.sleep(0.05)
    assert not os.path.exists(state["folder"]), "the launch's folder is left behind"
