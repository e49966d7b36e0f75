"""The X server's own screenshot: the screen as the application shows it, the pointer marked."""

import struct
import zlib

from vel import _xshot


def _decode(png):
    """(width, height, rows of RGB bytes) of a PNG as _xshot writes it (filter 0 on each row)."""
    assert png.startswith(b"\x89PNG\r\n\x1a\n")
    at, idat, width, height = 8, b"", 0, 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def test_the_screen_with_the_pointer_marked(vel):
    vel.mouseMove("MainWindow.NameEdit")
    x, y = _xshot.pointer_position(vel.display, vel.environment)
    point = vel.find("MainWindow.NameEdit")
    assert (x, y) == (point["x"], point["y"])
    width, height, rows = _decode(_xshot.screenshot_of_display(vel.display, vel.environment))
    assert (width, height) == (1920, 1080)

    def pixel(px, py):
        return tuple(rows[py][px * 3:px * 3 + 3])

    assert pixel(x + _xshot.MARK_RADIUS, y) == (255, 0, 0)
    assert pixel(x, y - _xshot.MARK_RADIUS) == (255, 0, 0)
    # The line edit's white field beside the ring is as the application drew it.
    assert pixel(x + _xshot.MARK_RADIUS + 20, y) == (255, 255, 255)
