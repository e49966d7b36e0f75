"""The X client of the traces and the videos on an X server that wants a cookie: with the
display's Xauthority file both get in, without it the server refuses and the error says so."""

import os
import select
import socket
import struct
import subprocess
import time

import pytest

from evidence_support import probe_video
from vel.video import VideoRecorder
from vel.xdisplay import Display, DisplayError, read_cookie

COOKIE = bytes(range(16))
WAIT_SECONDS = 30.0


def _entry(family, address, number, cookie, name=b"MIT-MAGIC-COOKIE-1"):
    def counted(data):
        return struct.pack(">H", len(data)) + data
    return (struct.pack(">H", family) + counted(address) + counted(number) + counted(name)
            + counted(cookie))


def test_the_cookie_is_the_displays_own(tmp_path):
    host = socket.gethostname().encode()
    path = tmp_path / "authority"
    path.write_bytes(_entry(256, host, b"3", b"three") + _entry(256, b"elsewhere", b"4", b"far")
                     + _entry(256, host, b"4", b"four") + _entry(0xFFFF, b"", b"5", b"wild")
                     + _entry(256, host, b"6", b"x", name=b"XDM-AUTHORIZATION-1"))
    assert [read_cookie(str(path), n) for n in (3, 4, 5, 6, 7)] == [
        b"three", b"four", b"wild", None, None]
    assert read_cookie(str(tmp_path / "none"), 3) is None
    (tmp_path / "cut").write_bytes(path.read_bytes()[:9])
    assert read_cookie(str(tmp_path / "cut"), 3) is None


@pytest.fixture
def guarded_display(tmp_path):
    """A private Xvfb that lets in only the holders of COOKIE."""
    authority = tmp_path / "Xauthority"
    authority.write_bytes(_entry(0xFFFF, b"", b"", COOKIE))
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-auth", str(authority),
                             "-nolisten", "tcp", "-screen", "0", "640x480x24"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], deadline - time.monotonic())
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    try:
        assert number.strip().isdigit(), "Xvfb reported no display"
        yield ":" + number.strip().decode(), str(authority)
    finally:
        xvfb.terminate()
        xvfb.wait(timeout=WAIT_SECONDS)


def test_screen_pointer_and_video_with_the_displays_cookie(guarded_display, tmp_path):
    display, authority = guarded_display
    with Display(display, authority) as x:
        assert (x.width, x.height) == (640, 480)
        width, height, pixels = x.grab(10, 20, 30, 40)
        assert (width, height, len(pixels)) == (30, 40, 30 * 40 * 4)
        assert x.pointer() == (320, 240), "Xvfb starts with the pointer in the middle"
    with pytest.raises(DisplayError, match="refused"):
        Display(display, str(tmp_path / "no-such-file"))
    video = VideoRecorder(display, str(tmp_path / "guarded.webm"), xauthority=authority)
    video.start()
    path = video.stop()
    duration, frames = probe_video(path)
    assert frames >= 1 and duration > 0
