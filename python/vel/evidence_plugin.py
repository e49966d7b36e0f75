"""What a test leaves for the person who was not watching: its trace, its video, and visual
checks. Loaded with vel.pytest_plugin.

Options: --vel-trace on|off|retain-on-failure (default retain-on-failure): a self-contained
HTML page of every call with screenshots; --vel-video on|off|retain-on-failure (default off):
the display recorded with ffmpeg; --vel-update-snapshots: visual checks write their approved
images instead of comparing. Kept files go into the test's artifacts folder
(--vel-artifacts/<test>-<hash>/trace.html, video.webm; mode as --vel-artifacts-mode) and are
named in the JUnit report as the properties vel_trace and vel_video.
"""

import os

import pytest

from . import snapshot
from .pytest_plugin import artifacts
from .trace import TraceRecorder
from .video import VideoError, VideoRecorder

MODES = ("on", "off", "retain-on-failure")
TRACE_FILE = "trace.html"
VIDEO_FILE = "video.webm"
# The end of pytest's failure text kept in a trace.
FAILURE_CHARACTERS = 20_000

_EVIDENCE = pytest.StashKey()


def pytest_addoption(parser):
    group = parser.getgroup("vel", "Vel automation")
    group.addoption("--vel-trace", dest="vel_trace", default="retain-on-failure", choices=MODES,
                    help="keep each test's trace page: on, off or retain-on-failure (default)")
    group.addoption("--vel-video", dest="vel_video", default="off", choices=MODES,
                    help="record each test's display: on, off (default) or retain-on-failure")
    group.addoption("--vel-update-snapshots", dest="vel_update_snapshots", action="store_true",
                    help="visual checks write their approved images instead of comparing")


class _Evidence:
    """The trace and the video of one test while it runs."""

    def __init__(self, item, app):
        config = item.config
        self.item = item
        self.app = app
        place = artifacts(config)
        self.folder = place.folder(item)
        self.file_mode = place.file_mode
        self.trace_mode = config.getoption("vel_trace")
        self.video_mode = config.getoption("vel_video")
        self.trace = None
        self.video = None
        self.video_problem = None
        self.log_start = len(app.log()) if hasattr(app, "log") else 0
        if self.video_mode != "off":
            try:
                self.video = VideoRecorder.for_app(app, os.path.join(self.folder, VIDEO_FILE),
                                                   mode=self.file_mode)
                self.video.start()
            except (VideoError, OSError, ValueError) as error:
                self.video, self.video_problem = None, str(error)
        if self.trace_mode != "off" and hasattr(app, "observers"):
            self.trace = TraceRecorder(app, item.nodeid).attach()

    def pause(self):
        """The plugin's own calls after the test (artifacts) are not steps of it."""
        if self.trace is not None:
            self.trace.detach_observer()

    def screenshot_failure(self, failure):
        if self.trace is not None:
            self.trace.mark_failure(failure)

    def finish(self, failed, failure):
        kept = []
        video_path = None
        if self.video is not None:
            if failed or self.video_mode == "on":
                video_path = self.video.stop()
                if video_path:
                    kept.append(("vel_video", video_path))
            else:
                self.video.discard()
            self.video = None
        if self.trace is not None:
            trace, self.trace = self.trace, None
            log = self.app.log()[self.log_start:] if hasattr(self.app, "log") else ""
            if failed and trace.failure is None:
                trace.mark_failure(failure)
            trace.finish(log=log)
            if failed or self.trace_mode == "on":
                if video_path:
                    trace.video = os.path.relpath(video_path, self.folder)
                kept.append(("vel_trace", trace.write_html(os.path.join(self.folder, TRACE_FILE),
                                                           mode=self.file_mode)))
        if not kept:
            _remove_if_empty(self.folder)
        return kept

    def abandon(self):
        """The test never reached its call phase: nothing is kept."""
        if self.video is not None:
            self.video.discard()
            self.video = None
        if self.trace is not None:
            self.trace.finish(log="")
            self.trace = None
        _remove_if_empty(self.folder)


def _remove_if_empty(folder):
    try:
        os.rmdir(folder)
    except OSError:
        pass  # it holds other artifacts of the test, or was never made


@pytest.hookimpl(hookwrapper=True)
def pytest_fixture_setup(fixturedef, request):
    outcome = yield
    if fixturedef.argname != "vel" or outcome.excinfo is not None:
        return
    item = request.node
    if not isinstance(item, pytest.Item) or _EVIDENCE in item.stash:
        return
    config = item.config
    if config.getoption("vel_trace") == "off" and config.getoption("vel_video") == "off":
        return
    item.stash[_EVIDENCE] = _Evidence(item, outcome.get_result())


def pytest_runtest_setup(item):
    snapshot.context.base_dir = os.path.dirname(str(item.fspath))
    place = artifacts(item.config)
    # Made only when a check writes into it.
    snapshot.context.artifacts_dir = lambda: place.folder(item)
    snapshot.context.file_mode = place.file_mode
    snapshot.context.update = item.config.getoption("vel_update_snapshots")


def _failure_text(report):
    text = getattr(report, "longreprtext", "") or str(report.longrepr or "")
    return text[-FAILURE_CHARACTERS:] or "the test failed"


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_makereport(item, call):
    evidence = item.stash.get(_EVIDENCE, None) if call.when == "call" else None
    if evidence is not None:
        # At once, before anything else talks to the application: the screen of the failure.
        if call.excinfo is not None:
            evidence.screenshot_failure(call.excinfo.exconly()[-FAILURE_CHARACTERS:])
        evidence.pause()
    outcome = yield
    if evidence is None:
        return
    report = outcome.get_result()
    del item.stash[_EVIDENCE]
    kept = evidence.finish(report.failed, _failure_text(report) if report.failed else None)
    if evidence.video_problem:
        report.sections.append(("vel video", f"no video: {evidence.video_problem}"))
    item.user_properties.extend(kept)
    report.user_properties.extend(kept)
    if kept:
        report.sections.append(("vel evidence", "\n".join(f"{k}: {v}" for k, v in kept)))


def pytest_runtest_teardown(item):
    evidence = item.stash.get(_EVIDENCE, None)
    if evidence is not None:
        del item.stash[_EVIDENCE]
        evidence.abandon()
    snapshot.context.base_dir = snapshot.context.artifacts_dir = None
    snapshot.context.update = False
    snapshot.context.file_mode = None
