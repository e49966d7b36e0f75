"""The CPU cost of recording a test's display: ffmpeg's x11grab of a 1280x1024 screen at
10 frames per second while the sample application is typed into, as a share of one core (its
CPU time over the same wall time). One row per container: WebM (the plugin's) and MP4.

Usage: vel_bench_video.py SAMPLE_APP    (prints VEL_BENCH_ROW lines; details on stderr)
"""

import os
import sys
import tempfile
import time

import vel
from vel.launch import _start_xvfb
from vel.video import FRAMES_PER_SECOND, VideoRecorder

SCREEN = "1280x1024x24"
RECORD_SECONDS = 10.0
MAX_CORE_SHARE = 0.20
_DISPLAY_WAIT_SECONDS = 30.0
_TYPED = "the quick brown fox jumps over the lazy dog "


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(app, display, xauthority, extension, folder):
    video = VideoRecorder(display, os.path.join(folder, "bench" + extension),
                          xauthority=xauthority, size=(1280, 1024)).start()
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
    # A display of the recorded size, private as every X server of ours: only its cookie gets in.
    with tempfile.TemporaryDirectory() as folder:
        xvfb, display, xauthority = _start_xvfb(folder, _DISPLAY_WAIT_SECONDS, SCREEN)
        try:
            with vel.launch([sys.argv[1]], display=display,
                            env={"XAUTHORITY": xauthority}) as app:
                for extension, name in ((".webm", "WebM VP8"), (".mp4", "MP4 H.264")):
                    cpu, wall = measure(app, display, xauthority, extension, folder)
                    share = cpu / wall
                    status = "met" if share <= MAX_CORE_SHARE else "missed"
                    print(f"VEL_BENCH_ROW\trecording 1280x1024 at {FRAMES_PER_SECOND} fps "
                          f"({name}), CPU time / wall time\t{cpu:.2f} s CPU\t{wall:.2f} s wall "
                          f"(one core)\t{share:.2f}x\t<= {MAX_CORE_SHARE:.2f}x\t{status}",
                          flush=True)
        finally:
            xvfb.terminate()
            xvfb.wait()


if __name__ == "__main__":
    main()
