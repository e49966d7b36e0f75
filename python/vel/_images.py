"""RGB(A) images in pure Python (zlib from the standard library): PNG in and out, scaling down,
marks drawn on a screenshot, and a per-pixel comparison.

An Image holds 8-bit channels, `channels` (3 or 4) per pixel, rows top to bottom. Slicing and
big-integer arithmetic do the work of whole rows at once, so a full screen is halved in tens of
milliseconds; the per-pixel paths (PNG filters, comparison) are meant for widget-sized images.
"""

import struct
import zlib

_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_COLOUR_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
# zlib's level for the PNGs we write: screenshots of flat user interfaces compress well early.
_COMPRESSION_LEVEL = 6
MARK_COLOUR = (230, 0, 0)
TARGET_COLOUR = (255, 140, 0)
DIFF_COLOUR = (255, 0, 0)
# How strongly the unchanged pixels of a diff image are faded towards white (out of 255).
_DIFF_FADE = 200
_POINTER_ARM = 9


class ImageError(ValueError):
    """Bytes that are not a PNG this module reads (8-bit, not interlaced)."""


class Image:
    def __init__(self, width, height, channels, pixels):
        if len(pixels) != width * height * channels:
            raise ImageError(f"{len(pixels)} bytes are not {width}x{height}x{channels}")
        self.width = width
        self.height = height
        self.channels = channels
        self.pixels = bytearray(pixels)

    @classmethod
    def from_bgrx(cls, width, height, data):
        """An RGB image of an X server's 32-bit pixels (blue, green, red, unused)."""
        return _bgrx_to_rgb(width, height, data)

    def rgba(self):
        if self.channels == 4:
            return self
        out = bytearray(b"\xff" * (self.width * self.height * 4))
        for channel in range(3):
            out[channel::4] = self.pixels[channel::3]
        return Image(self.width, self.height, 4, out)

    def rgb(self):
        if self.channels == 3:
            return self
        out = bytearray(self.width * self.height * 3)
        for channel in range(3):
            out[channel::3] = self.pixels[channel::4]
        return Image(self.width, self.height, 3, out)

    def png(self):
        return encode_png(self)

    def draw_rectangle(self, x, y, width, height, colour, thickness=2):
        """An outline, clipped to the image."""
        for t in range(thickness):
            self._hline(x, x + width - 1, y + t, colour)
            self._hline(x, x + width - 1, y + height - 1 - t, colour)
            self._vline(x + t, y, y + height - 1, colour)
            self._vline(x + width - 1 - t, y, y + height - 1, colour)

    def draw_pointer(self, x, y, colour=MARK_COLOUR):
        """A cross with a hollow centre, so that what lies under the pointer stays visible."""
        for offset in (-1, 0, 1):
            self._hline(x - _POINTER_ARM, x - 3, y + offset, colour)
            self._hline(x + 3, x + _POINTER_ARM, y + offset, colour)
            self._vline(x + offset, y - _POINTER_ARM, y - 3, colour)
            self._vline(x + offset, y + 3, y + _POINTER_ARM, colour)

    def _hline(self, x0, x1, y, colour):
        x0, x1 = max(0, x0), min(self.width - 1, x1)
        if not 0 <= y < self.height or x0 > x1:
            return
        c = self.channels
        start = (y * self.width + x0) * c
        stop = (y * self.width + x1 + 1) * c
        for channel in range(3):
            self.pixels[start + channel:stop:c] = bytes([colour[channel]]) * (x1 - x0 + 1)

    def _vline(self, x, y0, y1, colour):
        y0, y1 = max(0, y0), min(self.height - 1, y1)
        if not 0 <= x < self.width or y0 > y1:
            return
        c = self.channels
        stride = self.width * c
        start = (y0 * self.width + x) * c
        stop = (y1 * self.width + x) * c + 1
        for channel in range(3):
            self.pixels[start + channel:stop + channel:stride] = bytes([colour[channel]]) * (
                y1 - y0 + 1)


def _bgrx_to_rgb(width, height, data):
    out = bytearray(width * height * 3)
    out[0::3] = data[2::4]
    out[1::3] = data[1::4]
    out[2::3] = data[0::4]
    return Image(width, height, 3, out)


def _average(a, b, mask):
    """The bytewise mean (rounded down) of two equally long byte strings, at C speed: as big
    integers, a & b plus half of a ^ b, with each byte's low bit dropped before the shift so
    that nothing crosses into the next byte."""
    x, y = int.from_bytes(a, "big"), int.from_bytes(b, "big")
    return ((x & y) + (((x ^ y) & mask) >> 1)).to_bytes(len(a), "big")


def halved_bgrx(width, height, data):
    """(width, height, pixels) of 32-bit pixels at half the size, each the mean of a 2x2 block,
    so that text stays readable where dropping pixels would break its strokes."""
    out_width, out_height = width // 2, height // 2
    stride = width * 4
    row_mask = int.from_bytes(b"\xfe" * stride, "big")
    half_mask = int.from_bytes(b"\xfe" * (out_width * 4), "big")
    out = bytearray(out_width * out_height * 4)
    even = bytearray(out_width * 4)
    odd = bytearray(out_width * 4)
    for oy in range(out_height):
        top = data[2 * oy * stride:(2 * oy + 1) * stride]
        bottom = data[(2 * oy + 1) * stride:(2 * oy + 2) * stride]
        row = _average(top, bottom, row_mask)
        for channel in range(4):
            even[channel::4] = row[channel:out_width * 8:8]
            odd[channel::4] = row[4 + channel:out_width * 8:8]
        out[oy * out_width * 4:(oy + 1) * out_width * 4] = _average(even, odd, half_mask)
    return out_width, out_height, out


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(image):
    colour_type = 2 if image.channels == 3 else 6
    row = image.width * image.channels
    raw = bytearray()
    for y in range(image.height):
        raw += b"\0"
        raw += image.pixels[y * row:(y + 1) * row]
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, colour_type, 0, 0, 0)
    return (_SIGNATURE + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), _COMPRESSION_LEVEL))
            + _chunk(b"IEND", b""))


def _unfilter(kind, line, previous, bpp):
    if kind == 0:
        return line
    if kind == 2:
        return bytearray((a + b) & 0xFF for a, b in zip(line, previous))
    out = bytearray(line)
    n = len(out)
    if kind == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            a = out[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            out[i] = (out[i] + predictor) & 0xFF
    else:
        raise ImageError(f"unknown PNG filter {kind}")
    return out


def decode_png(data):
    """An Image (RGB or RGBA) of PNG bytes: 8-bit grey, grey+alpha, RGB, RGBA or a palette."""
    if not data.startswith(_SIGNATURE):
        raise ImageError("not a PNG")
    offset = len(_SIGNATURE)
    header = None
    palette = b""
    transparency = b""
    compressed = bytearray()
    while offset + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, offset)
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            transparency = body
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if header is None:
        raise ImageError("a PNG without a header")
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or interlace != 0 or colour_type not in _COLOUR_CHANNELS:
        raise ImageError(f"unsupported PNG: depth {depth}, colour type {colour_type}, "
                         f"interlace {interlace}")
    channels = _COLOUR_CHANNELS[colour_type]
    try:
        raw = zlib.decompress(bytes(compressed))
    except zlib.error as error:
        raise ImageError(f"broken PNG data: {error}") from error
    row = width * channels
    if len(raw) < height * (row + 1):
        raise ImageError("a PNG with missing rows")
    pixels = bytearray()
    previous = bytearray(row)
    for y in range(height):
        start = y * (row + 1)
        line = _unfilter(raw[start], raw[start + 1:start + 1 + row], previous, channels)
        pixels += line
        previous = line
    if colour_type == 2:
        return Image(width, height, 3, pixels)
    if colour_type == 6:
        return Image(width, height, 4, pixels)
    out = bytearray(width * height * 4)
    if colour_type == 0:
        for channel in range(3):
            out[channel::4] = pixels
        out[3::4] = b"\xff" * (width * height)
    elif colour_type == 4:
        for channel in range(3):
            out[channel::4] = pixels[0::2]
        out[3::4] = pixels[1::2]
    else:
        alpha = transparency + b"\xff" * (256 - len(transparency))
        for i, index in enumerate(pixels):
            out[i * 4:i * 4 + 3] = palette[index * 3:index * 3 + 3]
            out[i * 4 + 3] = alpha[index]
    return Image(width, height, 4, out)


def compare(actual, expected, tolerance=0, masks=()):
    """(number of differing pixels, diff Image) of two images of one size.

    A pixel differs when a channel (alpha included) differs by more than `tolerance` (0..255).
    Pixels inside a mask rectangle (x, y, width, height) are not compared. The diff image is
    the expected image faded, the differing pixels red, the masks outlined in grey."""
    a = actual.rgba().pixels
    b = expected.rgba().pixels
    width, height = expected.width, expected.height
    masked = bytearray(width * height)
    for (mx, my, mw, mh) in masks:
        x0, x1 = max(0, mx), min(width, mx + mw)
        for y in range(max(0, my), min(height, my + mh)):
            if x0 < x1:
                masked[y * width + x0:y * width + x1] = b"\1" * (x1 - x0)
    diff = bytearray(width * height * 3)
    for channel in range(3):
        faded = bytes(_DIFF_FADE + (v * (255 - _DIFF_FADE)) // 255 for v in b[channel::4])
        diff[channel::3] = faded
    count = 0
    stride = width * 4
    for y in range(height):
        if a[y * stride:(y + 1) * stride] == b[y * stride:(y + 1) * stride]:
            continue  # most rows of a near match are equal: compared at C speed
        for index in range(y * width, (y + 1) * width):
            if masked[index]:
                continue
            p = index * 4
            if (abs(a[p] - b[p]) > tolerance or abs(a[p + 1] - b[p + 1]) > tolerance
                    or abs(a[p + 2] - b[p + 2]) > tolerance
                    or abs(a[p + 3] - b[p + 3]) > tolerance):
                count += 1
                diff[index * 3:index * 3 + 3] = bytes(DIFF_COLOUR)
    image = Image(width, height, 3, diff)
    for (mx, my, mw, mh) in masks:
        image.draw_rectangle(mx, my, mw, mh, (128, 128, 128), 1)
    return count, image
