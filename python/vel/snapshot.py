"""Visual checks: a widget's (or window's) grab compared with an approved PNG, per pixel.

    compare_screenshot(app, "MainWindow.Central.Form", "form.png", mask=["MainWindow.Clock"])

A pixel differs when one of its channels differs by more than `threshold` (a fraction of the
channel's range, 0..1); masked regions (widget names, or (x, y, width, height) in the grab's
pixels) are not compared. More than `max_diff_pixels` differing pixels fail the check with
SnapshotMismatch (an AssertionError) naming the count, and the actual, the approved and a
diff image are written into the test's artifacts. With update=True (pytest:
--vel-update-snapshots) the grab is written as the approved image instead.

The grab is the widget painting itself (QWidget::grab), not the screen: windows above it and
the pointer are not in it. What still changes between runs of one build, and wants a mask:
a text cursor that blinks (any focused line or text edit), animations and progress that run
on a timer, clocks and dates, and text whose font may differ on another machine (the suite's
fonts come from scripts/setup, so compare on machines set up alike).
"""

import os
import time

from . import _images, _safefiles
from .trace import recorder_of, screen_rect

# A channel may differ by this fraction of its range before its pixel counts as different:
# enough for rounding in blending, far below any visible change.
DEFAULT_THRESHOLD = 0.1


class SnapshotMismatch(AssertionError):
    """The grab differs from the approved image; `differing` pixels, `paths` written."""

    def __init__(self, message, differing=None, paths=None):
        super().__init__(message)
        self.differing = differing
        self.paths = paths or {}


class _Context:
    """What the pytest plugin knows of the running test: its file's folder, its artifacts
    folder (a path, or a function that makes the folder and gives its path), the mode of kept
    files, and whether approved images are being written."""

    base_dir = None
    artifacts_dir = None
    file_mode = None
    update = False


context = _Context()


def _resolve(path, base_dir):
    if os.path.isabs(path):
        return path
    return os.path.join(base_dir or context.base_dir or os.getcwd(), path)


def _quiet(app):
    """The trace's own connection when a trace records `app`: the check's look-ups are then
    not steps of their own."""
    trace = recorder_of(app)
    return trace.side_client() if trace else app


def _mask_rects(app, name, mask):
    rects = []
    origin = None
    for entry in mask:
        if isinstance(entry, str):
            if origin is None:
                origin = screen_rect(app, name)
                if origin is None:
                    raise SnapshotMismatch(f"compare_screenshot({name!r}): cannot place masks: "
                                           f"the widget's screen geometry is unknown")
            rect = screen_rect(app, entry)
            if rect is None:
                raise SnapshotMismatch(f"compare_screenshot({name!r}): the mask {entry!r} "
                                       f"names no widget")
            rects.append((rect[0] - origin[0], rect[1] - origin[1], rect[2], rect[3]))
        else:
            x, y, w, h = entry
            rects.append((int(x), int(y), int(w), int(h)))
    return rects


def _artifacts_folder(artifacts_dir):
    """The folder for a failed check's images, made now (ours, 0700 unless the plugin's mode
    says otherwise)."""
    chosen = artifacts_dir or context.artifacts_dir
    if callable(chosen):
        return chosen()
    mode = context.file_mode if context.file_mode is not None else _safefiles.FILE_MODE
    return _safefiles.make_folder(chosen or os.path.join(os.getcwd(), "vel-artifacts"),
                                  _safefiles.folder_mode_for(mode))


def _write(artifacts_dir, stem, images):
    """Writes the images (never through a link); returns their folder and their paths."""
    folder = _artifacts_folder(artifacts_dir)
    mode = context.file_mode if context.file_mode is not None else _safefiles.FILE_MODE
    paths = {}
    for kind, png in images:
        paths[kind] = _safefiles.write_artifact(os.path.join(folder, f"{stem}-{kind}.png"),
                                                png, mode)
    return folder, paths


def compare_screenshot(app, name, path, max_diff_pixels=0, threshold=DEFAULT_THRESHOLD,
                       mask=(), update=None, base_dir=None, artifacts_dir=None):
    """Compares the grab of `name` with the approved PNG at `path` (relative: from the test
    file's folder). Returns the number of differing pixels (at most max_diff_pixels); raises
    SnapshotMismatch otherwise."""
    if not 0 <= threshold <= 1:
        raise ValueError(f"threshold is a fraction 0..1, not {threshold}")
    approved_path = _resolve(path, base_dir)
    update = context.update if update is None else update
    stem = os.path.splitext(os.path.basename(approved_path))[0]
    png = _quiet(app).screenshot_png(name)
    if not png:
        why = _quiet(app).call("lastFailureReason") or "the name resolves to no widget"
        raise SnapshotMismatch(f"compare_screenshot({name!r}): no grab: {why}")
    what = f"compare_screenshot({name!r}, {path!r})"
    trace = recorder_of(app)
    started = time.time()

    def record(passed, message, images=()):
        if trace:
            trace.add_check("compare_screenshot", [name, path], started, passed, message, images)

    if update:
        os.makedirs(os.path.dirname(approved_path) or ".", exist_ok=True)
        # An approved image is a source file of the tester's: the umask's mode, but still never
        # written through a link someone left at its path.
        _safefiles.write_file(approved_path, png)
        record(True, f"approved image written: {approved_path}", [("approved", png)])
        return 0
    actual = _images.decode_png(png)
    try:
        with open(approved_path, "rb") as source:
            approved_png = source.read()
    except OSError:
        _, paths = _write(artifacts_dir, stem, [("actual", png)])
        message = (f"{what}: no approved image at {approved_path} (run with "
                   f"--vel-update-snapshots to write it); the grab is in {paths['actual']}")
        record(False, message, [("actual", png)])
        raise SnapshotMismatch(message, paths=paths)
    try:
        approved = _images.decode_png(approved_png)
    except _images.ImageError as error:
        message = f"{what}: the approved image {approved_path} cannot be read: {error}"
        record(False, message)
        raise SnapshotMismatch(message) from error
    if (actual.width, actual.height) != (approved.width, approved.height):
        artifacts, paths = _write(artifacts_dir, stem,
                                  [("actual", png), ("approved", approved_png)])
        message = (f"{what}: the grab is {actual.width}x{actual.height}, the approved image "
                   f"{approved.width}x{approved.height}; both are in {artifacts}")
        record(False, message, [("actual", png), ("approved", approved_png)])
        raise SnapshotMismatch(message, paths=paths)
    rects = _mask_rects(_quiet(app), name, mask)
    differing, diff = _images.compare(actual, approved, round(threshold * 255), rects)
    total = approved.width * approved.height
    if differing <= max_diff_pixels:
        record(True, f"{differing} of {total} pixels differ")
        return differing
    diff_png = diff.png()
    images = [("actual", png), ("approved", approved_png), ("diff", diff_png)]
    artifacts, paths = _write(artifacts_dir, stem, images)
    message = (f"{what}: {differing} of {total} pixels differ (more than {max_diff_pixels} "
               f"allowed, threshold {threshold}); actual, approved and diff images in "
               f"{artifacts}")
    record(False, message, images)
    raise SnapshotMismatch(message, differing, paths)
