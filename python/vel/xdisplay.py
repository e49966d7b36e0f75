"""A minimal X11 client over the display's own socket (standard library only): the screen's
pixels and the pointer's position, straight from the X server.

It needs no answer from the application, so it also works while the application is blocked,
and it reads the pointer, which a grab by the application does not show. The display's
cookie comes from XAUTHORITY (or the file given) when the server asks for one.
"""

import os
import socket
import struct

_SOCKET_FOLDER = "/tmp/.X11-unix"
_COOKIE_NAME = b"MIT-MAGIC-COOKIE-1"
_FAMILY_LOCAL = 256
_FAMILY_WILD = 0xFFFF
_OPCODE_QUERY_POINTER = 38
_OPCODE_GET_IMAGE = 73
_FORMAT_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF
# A connection that does not answer within this is given up on.
DEFAULT_TIMEOUT = 10.0
_RECEIVE_CHUNK = 1 << 20


class DisplayError(OSError):
    """The X server refused the connection or a request, or is not there."""


def _display_number(display):
    """':3' or ':3.0' or 'unix:3' -> 3."""
    text = (display or "").rpartition(":")[2].partition(".")[0]
    if not text.isdigit():
        raise DisplayError(f"not a local X display: {display!r}")
    return int(text)


def _read_counted(data, offset):
    (length,) = struct.unpack_from(">H", data, offset)
    start = offset + 2
    return data[start:start + length], start + length


def read_cookie(path, number):
    """The MIT-MAGIC-COOKIE-1 of display `number` in an Xauthority file, or None."""
    try:
        with open(path, "rb") as authority:
            data = authority.read()
    except OSError:
        return None
    offset = 0
    hostname = socket.gethostname().encode()
    fallback = None
    while offset + 2 <= len(data):
        (family,) = struct.unpack_from(">H", data, offset)
        try:
            address, offset = _read_counted(data, offset + 2)
            display, offset = _read_counted(data, offset)
            name, offset = _read_counted(data, offset)
            cookie, offset = _read_counted(data, offset)
        except struct.error:
            break
        if name != _COOKIE_NAME or (display and display != str(number).encode()):
            continue
        if family == _FAMILY_WILD or (family == _FAMILY_LOCAL and address == hostname):
            return cookie
        fallback = fallback or cookie
    return fallback


def _pad(length):
    return (4 - length % 4) % 4


class Display:
    """One connection to a local X server: `grab()` and `pointer()` on its first screen."""

    def __init__(self, display=None, xauthority=None, timeout=DEFAULT_TIMEOUT):
        display = display or os.environ.get("DISPLAY", "")
        number = _display_number(display)
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(timeout)
        try:
            self._socket.connect(os.path.join(_SOCKET_FOLDER, f"X{number}"))
        except OSError:
            try:
                # Linux's abstract name, which an X server in another mount namespace still has.
                self._socket.connect(f"\0{_SOCKET_FOLDER}/X{number}")
            except OSError as error:
                self._socket.close()
                raise DisplayError(f"cannot connect to X display {display}: {error}") from error
        authority = xauthority or os.environ.get("XAUTHORITY") or os.path.expanduser(
            "~/.Xauthority")
        cookie = read_cookie(authority, number)
        try:
            self._setup(cookie or b"", display)
        except BaseException:
            self._socket.close()
            raise

    def close(self):
        self._socket.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _receive(self, count):
        buffer = bytearray(count)
        view = memoryview(buffer)
        got = 0
        while got < count:
            try:
                n = self._socket.recv_into(view[got:], min(count - got, _RECEIVE_CHUNK))
            except OSError as error:
                raise DisplayError(f"the X server did not answer: {error}") from error
            if n == 0:
                raise DisplayError("the X server closed the connection")
            got += n
        return buffer

    def _setup(self, cookie, display):
        name = _COOKIE_NAME if cookie else b""
        request = struct.pack("<BxHHHHxx", 0x6C, 11, 0, len(name), len(cookie))
        request += name + b"\0" * _pad(len(name)) + cookie + b"\0" * _pad(len(cookie))
        try:
            self._socket.sendall(request)
            head = self._receive(8)
        except (OSError, DisplayError) as error:
            # A server that refuses may close before it has read the whole request, and the
            # reset then takes its answer with it: during the handshake that is a refusal too.
            if isinstance(error.__cause__ or error, (ConnectionResetError, BrokenPipeError)):
                raise DisplayError(f"X display {display} refused the connection: it reset the "
                                   f"connection during the handshake") from error
            raise
        status, reason_length, _major, _minor, length = struct.unpack("<BBHHH", head)
        body = self._receive(length * 4)
        if status != 1:
            why = bytes(body[:reason_length]).decode("latin-1", "replace").strip()
            raise DisplayError(f"X display {display} refused the connection: {why or status}")
        vendor_length, = struct.unpack_from("<H", body, 16)
        screens, formats = body[20], body[21]
        offset = 32 + vendor_length + _pad(vendor_length)
        bits_per_depth = {}
        for _ in range(formats):
            depth, bits = body[offset], body[offset + 1]
            bits_per_depth[depth] = bits
            offset += 8
        if screens < 1:
            raise DisplayError(f"X display {display} has no screen")
        (self.root, _colormap, _white, _black, _masks, self.width, self.height, _wmm, _hmm,
         _minmaps, _maxmaps, root_visual, _backing, _saves, self.depth,
         depths) = struct.unpack_from("<IIIIIHHHHHHIBBBB", body, offset)
        offset += 40
        self._masks = None
        for _ in range(depths):
            _depth, visuals = struct.unpack_from("<BxHxxxx", body, offset)
            offset += 8
            for _ in range(visuals):
                visual, _cls, _bits, _entries, red, green, blue = struct.unpack_from(
                    "<IBBHIII", body, offset)
                if visual == root_visual:
                    self._masks = (red, green, blue)
                offset += 24
        self._bits_per_pixel = bits_per_depth.get(self.depth, 0)
        self._sequence = 0

    def _request(self, data):
        self._socket.sendall(data)
        self._sequence = (self._sequence + 1) & 0xFFFF
        head = self._receive(32)
        if head[0] == 0:
            code, = struct.unpack_from("<B", head, 1)
            raise DisplayError(f"the X server refused request {data[0]} (error {code})")
        while head[0] != 1:  # an event we did not ask for: passed over
            head = self._receive(32)
        (extra,) = struct.unpack_from("<I", head, 4)
        return head, self._receive(extra * 4) if extra else bytearray()

    def pointer(self):
        """The pointer's position on the screen, (x, y)."""
        head, _ = self._request(struct.pack("<BxHI", _OPCODE_QUERY_POINTER, 2, self.root))
        return struct.unpack_from("<hh", head, 16)

    def grab(self, x=0, y=0, width=None, height=None):
        """(width, height, pixels) of a part of the screen, pixels as BGRX bytes, 4 a pixel."""
        width = self.width - x if width is None else width
        height = self.height - y if height is None else height
        if self._bits_per_pixel != 32 or self._masks != (0xFF0000, 0xFF00, 0xFF):
            raise DisplayError(f"unsupported pixel format: depth {self.depth}, "
                               f"{self._bits_per_pixel} bits a pixel")
        request = struct.pack("<BBHIhhHHI", _OPCODE_GET_IMAGE, _FORMAT_Z_PIXMAP, 5, self.root,
                              x, y, width, height, _ALL_PLANES)
        _, pixels = self._request(request)
        return width, height, pixels
