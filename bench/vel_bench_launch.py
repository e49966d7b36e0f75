"""What the private display's window manager costs a launch: vel.launch of the sample
application, one call over its socket and the end of it all, with the manager against without
it (the peer), the two taken in turn so that a drift of the machine's speed falls on both. The
figure is the median of each.

Usage: vel_bench_launch.py SAMPLE_APP    (prints a VEL_BENCH_ROW line; each round on stderr)
"""

import statistics
import sys
import time

import vel

ROUNDS = 15
# One round of each first, not counted: the first start reads everything from disk.
WARMUP_ROUNDS = 1
# The manager takes the display in a few tens of milliseconds; a launch takes a few hundred.
MAX_RATIO = 1.5


def one_launch(app_path, window_manager):
    started = time.perf_counter()
    with vel.launch([app_path], window_manager=window_manager) as app:
        app.version()
    return time.perf_counter() - started


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    app_path = sys.argv[1]
    with_manager, without = [], []
    for round_number in range(WARMUP_ROUNDS + ROUNDS):
        managed = one_launch(app_path, True)
        bare = one_launch(app_path, False)
        print(f"round {round_number}: {managed * 1000:.0f} ms with the manager, "
              f"{bare * 1000:.0f} ms without", file=sys.stderr)
        if round_number >= WARMUP_ROUNDS:
            with_manager.append(managed)
            without.append(bare)
    ours, peer = statistics.median(with_manager), statistics.median(without)
    ratio = ours / peer
    status = "met" if ratio <= MAX_RATIO else "missed"
    print(f"VEL_BENCH_ROW\tlaunch + one call + close of the sample application, with the window "
          f"manager / a bare display (median of {ROUNDS})\t{ours * 1000:.0f} ms\t"
          f"{peer * 1000:.0f} ms\t{ratio:.2f}x\t<= {MAX_RATIO:.2f}x\t{status}", flush=True)


if __name__ == "__main__":
    main()
