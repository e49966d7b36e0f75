"""vel.launch: a private X server and socket folder, bounded waits, and everything ended on exit."""

import os
import stat
import time

import pytest

import vel


def test_launch_gives_a_private_display_and_folder_and_ends_both(sample_app_argv):
    with vel.launch(sample_app_argv) as app:
        folder = os.path.dirname(app.path)
        assert stat.S_IMODE(os.stat(folder).st_mode) == 0o700
        display_socket = "/tmp/.X11-unix/X" + app.display.lstrip(":")
        assert os.path.exists(display_socket)
        assert app.version()["protocol"] == 1
        process = app.process
    assert process.poll() is not None, "the application was ended"
    deadline = time.monotonic() + 5
    while os.path.exists(display_socket) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert not os.path.exists(display_socket), "the X server was ended"
    assert not os.path.exists(folder)


def test_an_application_that_dies_first_gives_its_log_tail():
    started = time.monotonic()
    with pytest.raises(vel.LaunchError) as caught:
        with vel.launch(["sh", "-c", "echo the-last-words >&2; exit 3"]):
            pass
    assert "the-last-words" in str(caught.value)
    assert "exit status 3" in str(caught.value)
    assert time.monotonic() - started < 10


def test_the_wait_for_the_socket_is_bounded():
    started = time.monotonic()
    with pytest.raises(vel.LaunchError) as caught:
        with vel.launch(["sleep", "30"], timeout=1.0):
            pass
    assert "did not open its automation socket" in str(caught.value)
    assert time.monotonic() - started < 8
