"""A video of an X display, recorded by ffmpeg's x11grab with the pointer drawn in.

    with VideoRecorder(":5", "run.webm", xauthority=path) as video:
        ...                      # recording runs from before the first step
    # stopped gracefully ('q' on ffmpeg's input): the last second is in the file

WebM (VP8) plays in every browser; `.mp4` gives H.264. The encoder settings aim at little CPU:
a test's screen changes little between frames.

ffmpeg writes into a fresh 0700 folder of ours beside `path` (nobody else can plant a link
where it writes); at stop the file is moved to `path` (and ffmpeg's log beside it when ffmpeg
failed), replacing whatever is there, never writing through it.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from . import _safefiles
from .launch import lifetime_environment
from .xdisplay import Display, DisplayError

FRAMES_PER_SECOND = 10
# How long start() waits for the first frame to be written before it gives up.
START_TIMEOUT = 15.0
# A graceful stop (ffmpeg finishes the file) may take this long, then SIGINT, then SIGKILL.
STOP_TIMEOUT = 10.0
INTERRUPT_TIMEOUT = 5.0
_POLL_SECONDS = 0.02
# ffmpeg writes its progress this often (seconds), which tells start() that frames arrive.
_PROGRESS_PERIOD = "0.1"
_CODECS = {
    ".webm": ["-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "1M",
              "-crf", "30", "-auto-alt-ref", "0", "-threads", "1"],
    ".mp4": ["-c:v", "libx264", "-preset", "ultrafast", "-tune", "zerolatency", "-crf", "30",
             "-pix_fmt", "yuv420p", "-threads", "1", "-movflags", "+faststart"],
}


class VideoError(RuntimeError):
    """ffmpeg is missing, or did not start recording."""


def ffmpeg_available():
    return shutil.which("ffmpeg") is not None


def _screen_size(display, xauthority):
    with Display(display, xauthority) as x:
        return x.width, x.height


class VideoRecorder:
    """Records `display` into `path` (.webm or .mp4) from start() until stop(). With `mode` (a
    test's artifact) the folder of `path` must be ours and private and the file gets that mode;
    without, the mode is the umask's."""

    def __init__(self, display, path, xauthority=None, fps=FRAMES_PER_SECOND, size=None,
                 mode=None):
        extension = os.path.splitext(path)[1].lower()
        if extension not in _CODECS:
            raise ValueError(f"a video is .webm or .mp4, not {path}")
        self.display = display
        self.path = path
        self.xauthority = xauthority
        self.fps = fps
        self.size = size
        self.mode = mode
        self.process = None
        self.log_path = path + ".log"
        self._work = None

    def _working(self, suffix=""):
        """Where ffmpeg writes while it records: the private folder."""
        return os.path.join(self._work, os.path.basename(self.path) + suffix)

    @property
    def _progress_path(self):
        return self._working(".progress")

    @classmethod
    def for_app(cls, app, path, **options):
        """A recorder of a launched application's display, with its X cookie if it has one."""
        return cls(app.display, path, xauthority=getattr(app, "xauthority", None), **options)

    def command(self):
        width, height = self.size
        extension = os.path.splitext(self.path)[1].lower()
        return (["ffmpeg", "-hide_banner", "-loglevel", "warning",
                 "-y", "-f", "x11grab", "-draw_mouse", "1", "-framerate", str(self.fps),
                 "-video_size", f"{width}x{height}", "-i", self.display,
                 "-stats_period", _PROGRESS_PERIOD, "-progress", self._progress_path]
                + _CODECS[extension] + ["-r", str(self.fps), self._working()])

    def _frames_written(self):
        try:
            with open(self._progress_path, encoding="utf-8", errors="replace") as progress:
                text = progress.read()
        except OSError:
            return 0
        frames = [line.partition("=")[2] for line in text.splitlines()
                  if line.startswith("frame=")]
        return int(frames[-1]) if frames and frames[-1].strip().isdigit() else 0

    def start(self):
        """Starts ffmpeg and returns once it has written a frame (bounded)."""
        if not ffmpeg_available():
            raise VideoError("ffmpeg is not installed (scripts/setup installs it)")
        if self.size is None:
            try:
                self.size = _screen_size(self.display, self.xauthority)
            except DisplayError as error:
                raise VideoError(f"cannot read the display's size: {error}") from error
        folder = os.path.dirname(os.path.abspath(self.path))
        os.makedirs(folder, exist_ok=True)
        self._work = tempfile.mkdtemp(prefix=".vel-video-", dir=folder)
        environment = dict(os.environ, DISPLAY=self.display)
        if self.xauthority:
            environment["XAUTHORITY"] = self.xauthority
        # Ended by the watchdog of launched processes if the test process ends before stop().
        environment = lifetime_environment(environment)
        with _safefiles.create_exclusive(self._working(".log")) as log:
            self.process = subprocess.Popen(self.command(), stdin=subprocess.PIPE, stdout=log,
                                            stderr=subprocess.STDOUT, env=environment)
        deadline = time.monotonic() + START_TIMEOUT
        while self._frames_written() < 1:
            if self.process.poll() is not None:
                message = (f"ffmpeg ended with status {self.process.returncode}: "
                           f"{self._log_tail()}")
                self._kill()
                raise VideoError(message)
            if time.monotonic() > deadline:
                self._kill()
                raise VideoError(f"ffmpeg wrote no frame within {START_TIMEOUT} s")
            time.sleep(_POLL_SECONDS)
        return self

    def _log_tail(self):
        try:
            with open(self._working(".log"), encoding="utf-8", errors="replace") as log:
                return " ".join(log.read().split()[-40:])
        except OSError:
            return ""

    def _kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process = None
        self._clean()

    def _clean(self):
        if self._work:
            shutil.rmtree(self._work, ignore_errors=True)
            self._work = None

    def stop(self, keep=True):
        """Ends the recording gracefully ('q', then SIGINT, each bounded; SIGKILL last) so that
        ffmpeg encodes every frame it grabbed and closes the file. Returns the file's path, or
        None if there is no playable file (or keep is False: nothing is kept)."""
        try:
            return self._stop(keep)
        finally:
            self._clean()

    def _stop(self, keep):
        process = self.process
        if process is None:
            return None
        self.process = None
        if process.poll() is None:
            try:
                process.stdin.write(b"q")
                process.stdin.close()
            except OSError:
                pass
            try:
                process.wait(timeout=STOP_TIMEOUT)
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGINT)
                try:
                    process.wait(timeout=INTERRUPT_TIMEOUT)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        video = self._working()
        if not keep or not (os.path.isfile(video) and os.path.getsize(video) > 0):
            return None
        if process.returncode != 0:
            _safefiles.place(self._working(".log"), self.log_path, self.mode)
        return _safefiles.place(video, self.path, self.mode)

    def discard(self):
        """Stops and keeps nothing (a passing test under retain-on-failure)."""
        self.stop(keep=False)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
