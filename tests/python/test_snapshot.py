"""Visual checks against approved images, on the sample application's clip lists: the approved
grab passes, a changed widget fails with the count and a diff, the change masked passes; the
comparison itself on small images."""

import os
import subprocess
import sys

import pytest

from evidence_support import artifacts_folder, page_screenshot, rendered_dom, trace_data
from vel import _images
from vel.snapshot import SnapshotMismatch, compare_screenshot
from vel.trace import TraceRecorder, screen_rect

PANEL = "MainWindow.Lists"
LIST = "MainWindow.ClipList"


def _select_second_clip(vel):
    x, y, w, h = screen_rect(vel, LIST)
    assert vel.AMouseClick({"x": x + 40, "y": y + h // 2}, "left", 1)
    assert vel.waitForProperty(LIST, "currentRow", 1, 5000)


def test_a_visual_check_passes_fails_with_a_diff_and_passes_with_the_change_masked(
        vel, tmp_path, request):
    artifacts = tmp_path / "artifacts"
    options = {"base_dir": str(tmp_path), "artifacts_dir": str(artifacts)}
    assert compare_screenshot(vel, PANEL, "lists.png", update=True, **options) == 0
    assert os.path.isfile(tmp_path / "lists.png"), "relative to the test's folder"
    assert compare_screenshot(vel, PANEL, "lists.png", **options) == 0

    _select_second_clip(vel)
    trace = TraceRecorder(vel, "visual check").attach()
    with pytest.raises(SnapshotMismatch) as failure:
        vel.expect(PANEL).to_match_screenshot("lists.png", **options)
    mismatch = failure.value
    assert mismatch.differing > 0
    assert f"{mismatch.differing} of " in str(mismatch) and "pixels differ" in str(mismatch)
    assert sorted(mismatch.paths) == ["actual", "approved", "diff"]
    diff = _images.decode_png(open(mismatch.paths["diff"], "rb").read())
    red = sum(1 for i in range(0, len(diff.pixels), diff.channels)
              if tuple(diff.pixels[i:i + 3]) == _images.DIFF_COLOUR)
    assert red == mismatch.differing
    # Every differing pixel lies inside the list that changed.
    panel, clips = screen_rect(vel, PANEL), screen_rect(vel, LIST)
    left, top = clips[0] - panel[0], clips[1] - panel[1]
    for i in range(0, len(diff.pixels), diff.channels):
        if tuple(diff.pixels[i:i + 3]) == _images.DIFF_COLOUR:
            x, y = (i // diff.channels) % diff.width, (i // diff.channels) // diff.width
            assert left <= x < left + clips[2] and top <= y < top + clips[3], (x, y)

    assert vel.expect(PANEL).to_match_screenshot("lists.png", mask=[LIST], **options) == 0
    assert compare_screenshot(vel, PANEL, "lists.png", max_diff_pixels=mismatch.differing,
                              **options) == mismatch.differing

    # The failed check is a step of the trace, with its three images; the page opens at it.
    trace.finish(log="")
    page = trace.write_html(str(tmp_path / "trace.html"))
    data = trace_data(page)
    check = data["steps"][data["opened"]]
    assert check["status"] == "failed" and check["method"].startswith("compare_screenshot")
    assert [image["label"] for image in check["images"]] == ["actual", "approved", "diff"]
    dom = rendered_dom(page)
    assert dom.count('alt="diff"') == 1 and "pixels differ" in dom
    page_screenshot(page, os.path.join(artifacts_folder(request.config, "diff"), "page.png"))


def test_a_missing_approved_image_fails_and_keeps_the_grab(vel, tmp_path):
    with pytest.raises(SnapshotMismatch, match="no approved image") as failure:
        compare_screenshot(vel, PANEL, "none.png", base_dir=str(tmp_path),
                           artifacts_dir=str(tmp_path / "artifacts"))
    assert os.path.getsize(failure.value.paths["actual"]) > 0
    with pytest.raises(SnapshotMismatch, match="no grab: .*NoSuchWidget"):
        compare_screenshot(vel, "MainWindow.NoSuchWidget", "none.png", base_dir=str(tmp_path))


def _image(rows):
    """An RGB image from rows of (r, g, b) tuples."""
    pixels = bytearray(v for row in rows for pixel in row for v in pixel)
    return _images.Image(len(rows[0]), len(rows), 3, pixels)


@pytest.mark.parametrize("actual, tolerance, masks, differing", [
    ([[(10, 10, 10), (200, 0, 0)]], 0, (), 0),
    ([[(12, 10, 10), (200, 0, 0)]], 0, (), 1),
    ([[(12, 10, 10), (200, 0, 0)]], 2, (), 0),
    ([[(13, 10, 10), (200, 0, 3)]], 2, (), 2),
    ([[(13, 10, 10), (200, 0, 3)]], 2, ((1, 0, 1, 1),), 1),
    ([[(13, 10, 10), (200, 0, 3)]], 2, ((-5, -5, 50, 50),), 0),
])
def test_the_comparison_counts_pixels_beyond_the_tolerance_outside_the_masks(
        actual, tolerance, masks, differing):
    approved = _image([[(10, 10, 10), (200, 0, 0)]])
    count, diff = _images.compare(_image(actual), approved, tolerance, masks)
    assert count == differing
    again = _images.decode_png(diff.png())
    assert again.width == 2 and again.height == 1


def test_png_round_trip_and_alpha():
    image = _image([[(1, 2, 3), (4, 5, 6)], [(7, 8, 9), (250, 251, 252)]])
    again = _images.decode_png(image.png())
    assert (again.width, again.height, again.channels) == (2, 2, 3)
    assert again.pixels == image.pixels
    rgba = again.rgba()
    assert rgba.pixels[3::4] == b"\xff" * 4
    # An image that only differs in alpha differs.
    transparent = _images.Image(2, 2, 4, bytearray(rgba.pixels))
    transparent.pixels[3] = 0
    assert _images.compare(transparent, rgba, 0)[0] == 1
    with pytest.raises(_images.ImageError):
        _images.decode_png(b"not a png")


VISUAL_SUITE = '''
from vel.snapshot import compare_screenshot

def test_lists(vel):
    compare_screenshot(vel, "MainWindow.Lists", "approved/lists.png")
'''


def test_the_plugin_writes_approved_images_beside_the_test_file_and_then_compares(
        tmp_path, sample_app_argv):
    suite = tmp_path / "suite"
    suite.mkdir()
    (suite / "test_visual.py").write_text(VISUAL_SUITE)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)

    def run(*options):
        # From another folder: a relative name is the test file's, not the working folder's.
        return subprocess.run(
            [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
             "-q", str(suite / "test_visual.py"), "--rootdir", str(suite), "--vel-app",
             " ".join(app), "--vel-artifacts", str(tmp_path / "artifacts"), *options],
            cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=120)

    first = run()
    assert first.returncode == 1 and "no approved image" in first.stdout, first.stdout
    updated = run("--vel-update-snapshots")
    assert updated.returncode == 0, updated.stdout + updated.stderr
    approved = suite / "approved" / "lists.png"
    assert approved.read_bytes().startswith(b"\x89PNG")
    assert not (tmp_path / "approved").exists()
    compared = run()
    assert compared.returncode == 0, compared.stdout + compared.stderr


def test_halving_a_screen_averages_each_two_by_two_block():
    # 4x2 pixels of (blue, green, red, unused): the left block holds 0, 10, 20, 31 in every
    # channel, the right one 255 and 0 (the mean of a carry-prone pair), rounded down.
    left = [0, 10, 20, 31]
    right = [255, 0, 255, 0]
    rows = [[left[0], left[1], right[0], right[1]], [left[2], left[3], right[2], right[3]]]
    data = bytes(v for row in rows for value in row for v in (value,) * 4)
    width, height, pixels = _images.halved_bgrx(4, 2, data)
    assert (width, height) == (2, 1)
    # ((0 + 20) / 2 + (10 + 31) / 2) / 2, each step rounded down; (255 + 255) / 2, (0 + 0) / 2 ...
    assert list(pixels) == [15] * 4 + [127] * 4
