"""A screenshot taken from the X server itself, for an application that does not answer: the
root window through `xwd`, the pointer found with `xdotool` and marked, written as PNG."""

import os
import shutil
import struct
import subprocess
import zlib

# How long each X tool may take: the X server answers at once even when the application hangs.
TOOL_SECONDS = 5.0
# The pointer's mark: a red ring of this radius with a cross through it, in pixels.
MARK_RADIUS = 12
_MARK = (255, 0, 0)


def _run(argv, environment):
    if shutil.which(argv[0]) is None:
        raise OSError(f"{argv[0]} is not installed (scripts/setup installs it)")
    return subprocess.run(argv, env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=TOOL_SECONDS, check=True).stdout


def _rgb_rows(xwd):
    """The root window's pixels as rows of RGB bytearrays, from a 24- or 32-bit ZPixmap XWD."""
    header = struct.unpack(">25I", xwd[:100])
    header_size, _, pixmap_format, _, width, height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line = header[7], header[11], header[12]
    masks, ncolors = header[14:17], header[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise OSError(f"xwd gave a format this reader does not know ({bits_per_pixel} bits)")
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    data = memoryview(xwd)[header_size + ncolors * 12:]
    rows = []
    # The usual case (32 bits, blue in the lowest byte) by slices, the others pixel by pixel.
    fast = step == 4 and order == "little" and masks == (0xFF0000, 0xFF00, 0xFF)
    for y in range(height):
        line = data[y * bytes_per_line:y * bytes_per_line + width * step]
        row = bytearray(width * 3)
        if fast:
            row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(row)
            continue
        for x in range(width):
            pixel = int.from_bytes(line[x * step:x * step + step], order)
            for channel in range(3):
                row[x * 3 + channel] = (pixel & masks[channel]) >> shifts[channel]
        rows.append(row)
    return width, height, rows


def _mark_pointer(rows, width, height, px, py):
    def put(x, y):
        if 0 <= x < width and 0 <= y < height:
            rows[y][x * 3:x * 3 + 3] = bytes(_MARK)

    for d in range(-MARK_RADIUS, MARK_RADIUS + 1):
        put(px + d, py)
        put(px, py + d)
        for thickness in (0, 1):
            r = MARK_RADIUS - thickness
            if abs(d) <= r:
                h = int(round((r * r - d * d) ** 0.5))
                put(px + d, py + h)
                put(px + d, py - h)
                put(px + h, py + d)
                put(px - h, py + d)


def _png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                              0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def pointer_position(display, environment=None):
    """(x, y) of the pointer on `display`, or None when xdotool cannot tell."""
    env = dict(environment or os.environ, DISPLAY=display)
    try:
        out = _run(["xdotool", "getmouselocation", "--shell"], env).decode()
    except (OSError, subprocess.SubprocessError):
        return None
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    try:
        return int(values["X"]), int(values["Y"])
    except (KeyError, ValueError):
        return None


def screenshot_of_display(display, environment=None):
    """PNG bytes of the whole screen of `display`, the pointer marked; raises OSError (or a
    subprocess error) when the X server cannot be read."""
    env = dict(environment or os.environ, DISPLAY=display)
    width, height, rows = _rgb_rows(_run(["xwd", "-root", "-silent"], env))
    pointer = pointer_position(display, env)
    if pointer is not None:
        _mark_pointer(rows, width, height, *pointer)
    return _png(width, height, rows)
