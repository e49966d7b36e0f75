"""How the client reads a large reply: vel.Client calls against a local server of canned replies
(a thread of this process on an owner-only socket), a 32 MiB reply against an 8 MiB one (the
peer), taken in turn so that a drift of the machine's speed falls on both. A linear reader takes
about four times as long for four times the bytes; one that searched or copied its whole buffer
again with every chunk took sixteen. The figure is the median of each.

Usage: vel_bench_replies.py    (prints a VEL_BENCH_ROW line; each round on stderr)
"""

import json
import os
import socket
import statistics
import sys
import tempfile
import threading
import time

import vel

ROUNDS = 7
WARMUP_ROUNDS = 1
LARGE_BYTES = 32 * 1024 * 1024
SMALL_BYTES = 8 * 1024 * 1024
# Four times the bytes: sixteen times the time when each chunk searched the whole buffer again.
# A linear reader measures 6-8x, not 4x: json.loads alone takes about 5x, and a 32 MiB block is
# past the size the allocator reuses (fresh pages each time) and past the caches.
MAX_RATIO = 10.0
# What the canned server reads of one request at a time.
REQUEST_CHUNK = 65536


def serve(listener, bodies):
    """Answers each request line with a string result of the size its one parameter names."""
    connection, _ = listener.accept()
    with connection:
        pending = b""
        while True:
            chunk = connection.recv(REQUEST_CHUNK)
            if not chunk:
                return
            pending += chunk
            while b"\n" in pending:
                line, _, pending = pending.partition(b"\n")
                request = json.loads(line)
                head = b'{"jsonrpc":"2.0","id":%d,"result":"' % request["id"]
                # Three writes: the body is never copied per request.
                connection.sendall(head)
                connection.sendall(bodies[request["params"][0]])
                connection.sendall(b'"}\n')


def timed_call(client, size):
    started = time.perf_counter()
    result = client.call("version", size, strict=False)
    elapsed = time.perf_counter() - started
    if len(result) != size:
        raise SystemExit(f"a reply of {len(result)} characters, not {size}")
    return elapsed


def main():
    if len(sys.argv) != 1:
        raise SystemExit(__doc__)
    bodies = {size: b"a" * size for size in (LARGE_BYTES, SMALL_BYTES)}
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "replies")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(1)
        server = threading.Thread(target=serve, args=(listener, bodies), daemon=True)
        server.start()
        large, small = [], []
        with vel.Client(path, timeout=300) as client:
            for round_number in range(WARMUP_ROUNDS + ROUNDS):
                big = timed_call(client, LARGE_BYTES)
                little = timed_call(client, SMALL_BYTES)
                print(f"round {round_number}: {big * 1000:.0f} ms for 32 MiB, "
                      f"{little * 1000:.0f} ms for 8 MiB", file=sys.stderr)
                if round_number >= WARMUP_ROUNDS:
                    large.append(big)
                    small.append(little)
        server.join()
        listener.close()
    ours, peer = statistics.median(large), statistics.median(small)
    ratio = ours / peer
    status = "met" if ratio <= MAX_RATIO else "missed"
    print(f"VEL_BENCH_ROW\tthe client reading a 32 MiB reply / an 8 MiB one (median of {ROUNDS})"
          f"\t{ours * 1000:.0f} ms\t{peer * 1000:.0f} ms\t{ratio:.2f}x\t<= {MAX_RATIO:.2f}x\t"
          f"{status}", flush=True)


if __name__ == "__main__":
    main()
