"""The CPU cost of recording a test's display: ffmpeg's x11grab of a 1280x1024 screen at
10 frames per second while the sample application is typed into, as a share of one core (its
CPU time over the same wall time). One row per container: WebM (the plugin's) and MP4.

Usage: vel_bench_video.py SAMPLE_APP    (prints VEL_BENCH_ROW lines; details on stderr)
"""

import os
import select
import subprocess
import sys
import tempfile
import time

import vel
from vel.video import FRAMES_PER_SECOND, VideoRecorder

SCREEN = "1280x1024x24"
RECORD_SECONDS = 10.0
MAX_CORE_SHARE = 0.20
_DISPLAY_WAIT_SECONDS = 30.0
_TYPED = "the quick brown fox jumps over the lazy dog "


def start_xvfb():
    read_end, write_end = os.pipe()
    process = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten",
                                "tcp", "-screen", "0", SCREEN], pass_fds=(write_end,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + _DISPLAY_WAIT_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], deadline - time.monotonic())
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        process.kill()
        raise SystemExit("vel_bench_video: Xvfb reported no display")
    return process, ":" + number.strip().decode()


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(app, display, extension, folder):
    video = VideoRecorder(display, os.path.join(folder, "bench" + extension),
                          size=(1280, 1024)).start()
    pid = video.process.pid
    cpu_start, wall_start = cpu_seconds(pid), time.monotonic()
    app.mouseLeftClick("MainWindow.NotesEdit")
    while time.monotonic() - wall_start < RECORD_SECONDS:
        app.keyType(_TYPED, False)
    cpu, wall = cpu_seconds(pid) - cpu_start, time.monotonic() - wall_start
    path = video.stop()
    print(f"{extension}: {cpu:.2f} s CPU over {wall:.2f} s, file {os.path.getsize(path)} bytes",
          file=sys.stderr)
    return cpu, wall


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    xvfb, display = start_xvfb()
    try:
        with tempfile.TemporaryDirectory() as folder, vel.launch([sys.argv[1]],
                                                                 display=display) as app:
            for extension, name in ((".webm", "WebM VP8"), (".mp4", "MP4 H.264")):
                cpu, wall = measure(app, display, extension, folder)
                share = cpu / wall
                status = "met" if share <= MAX_CORE_SHARE else "missed"
                print(f"VEL_BENCH_ROW\trecording 1280x1024 at {FRAMES_PER_SECOND} fps ({name}), "
                      f"CPU time / wall time\t{cpu:.2f} s CPU\t{wall:.2f} s wall (one core)\t"
                      f"{share:.2f}x\t<= {MAX_CORE_SHARE:.2f}x\t{status}", flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
