"""vel.launch: a private X server and socket folder, bounded waits, and everything ended on exit."""

import os
import stat
import subprocess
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


OTHER_USER = "velother"
X_CLIENT_SECONDS = 20


def _x_client_gets_in(display, xauthority, user=None):
    """Whether an X client (xset) of `user` (default: ours) with that cookie file is let in."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display}
    if xauthority is not None:
        env["XAUTHORITY"] = xauthority
    command = ["xset", "q"]
    if user:
        command = ["runuser", "-u", user, "--", "env", "-i"] + [f"{k}={v}" for k, v in env.items()] \
            + command
    done = subprocess.run(command, env=env, capture_output=True, text=True,
                          timeout=X_CLIENT_SECONDS)
    return done.returncode == 0


def _other_user():
    """The second local user of the tests, made when missing (root only)."""
    for _ in range(2):
        if subprocess.run(["id", OTHER_USER], capture_output=True).returncode == 0:
            return OTHER_USER
        # Another test may make it at the same moment: then the second look finds it.
        subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                        "/usr/sbin/nologin", OTHER_USER], capture_output=True)
    pytest.fail(f"cannot make the user {OTHER_USER}")


def test_the_private_display_takes_only_the_holder_of_its_cookie(sample_app_argv):
    with vel.launch(sample_app_argv) as app:
        cookie = app.xauthority
        assert cookie and os.path.dirname(cookie) == os.path.dirname(app.path)
        assert stat.S_IMODE(os.stat(cookie).st_mode) == 0o600
        assert _x_client_gets_in(app.display, cookie)
        # The application itself got in with it, and a client without it does not.
        assert app.version()["protocol"] == 1
        assert not _x_client_gets_in(app.display, os.devnull)
        if os.geteuid() != 0:
            pytest.skip(f"the check as another user ({OTHER_USER}) needs root for runuser")
        other = _other_user()
        assert not _x_client_gets_in(app.display, None, other)
        # The cookie file's name does not help: the other user cannot read it.
        assert not _x_client_gets_in(app.display, cookie, other)


def test_an_existing_display_keeps_the_callers_cookie(sample_app_argv, monkeypatch, tmp_path):
    from vel.launch import _start_xvfb, _stop

    xvfb, display, xauthority = _start_xvfb(str(tmp_path), X_CLIENT_SECONDS)
    try:
        monkeypatch.setenv("XAUTHORITY", xauthority)
        with vel.launch(sample_app_argv, display=display) as app:
            assert app.display == display and app.xauthority == xauthority
            assert app.version()["protocol"] == 1
    finally:
        _stop(xvfb)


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
