"""Only the application's own user gets in; a socket folder others could write to is refused."""

import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

import pytest

from conftest import WAIT_SECONDS, wait_until
from vel.launch import _start_xvfb, _stop

PEER_PROBE = r"""
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.settimeout(10)
s.connect(sys.argv[1])
try:
    # The server may close before, during or after the send: any of them is "closed".
    s.sendall(b'{"jsonrpc": "2.0", "method": "version", "id": 1}\n')
    data = s.recv(4096)
except (BrokenPipeError, ConnectionResetError):
    data = b""
print("REPLY %r" % data if data else "CLOSED")
"""


@pytest.mark.skipif(os.geteuid() != 0, reason="runuser needs root")
def test_another_user_is_closed_without_a_reply(vel):
    folder = os.path.dirname(vel.path)
    # Open the folder and the socket to everyone: only the peer check stands.
    os.chmod(folder, 0o711)
    os.chmod(vel.path, 0o777)
    probe = subprocess.run(["runuser", "-u", "nobody", "--", "/usr/bin/python3", "-c", PEER_PROBE,
                            vel.path], capture_output=True, text=True, timeout=WAIT_SECONDS)
    assert probe.stdout.strip() == "CLOSED", probe.stdout + probe.stderr
    assert wait_until(lambda: "closed a connection from user" in vel.log())
    assert vel.version()["protocol"] == 1


def test_the_socket_file_is_owner_only(vel):
    mode = os.stat(vel.path).st_mode & 0o777
    assert mode == 0o600


def _start_app(argv, socket_path, display, log_path):
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_XCB_GL_INTEGRATION="none",
               VEL_AUTOMATION_SOCKET=socket_path)
    runtime = tempfile.mkdtemp()
    env["XDG_RUNTIME_DIR"] = runtime
    log = open(log_path, "wb")
    return subprocess.Popen(argv, env=env, stdout=log, stderr=subprocess.STDOUT)


def _read(path):
    with open(path, encoding="utf-8", errors="replace") as log:
        return log.read()


@pytest.fixture
def display(tmp_path, monkeypatch):
    xvfb, name, xauthority = _start_xvfb(str(tmp_path), WAIT_SECONDS)
    monkeypatch.setenv("XAUTHORITY", xauthority)
    yield name
    _stop(xvfb)


def test_a_world_writable_folder_is_refused(sample_app_argv, display, tmp_path):
    folder = tmp_path / "open"
    folder.mkdir()
    os.chmod(folder, 0o777)
    path = str(folder / "automation.sock")
    log_path = str(tmp_path / "app.log")
    app = _start_app(sample_app_argv, path, display, log_path)
    try:
        assert wait_until(lambda: "not listening" in _read(log_path)), _read(log_path)
        warning = _read(log_path)
        assert path in warning and "writable by every user" in warning
        assert not os.path.exists(path)
        assert app.poll() is None, "the application runs on"
    finally:
        _stop(app)


def test_a_stale_socket_is_replaced_and_a_live_one_left_alone(sample_app_argv, display, tmp_path):
    folder = tmp_path / "sockets"
    folder.mkdir(mode=0o700)
    path = str(folder / "automation.sock")
    stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    stale.bind(path)  # a socket file with nobody listening, as a crash leaves it
    stale.close()
    first = _start_app(sample_app_argv, path, display, str(tmp_path / "first.log"))
    second = None
    try:
        import vel
        assert wait_until(lambda: _connects(path)), _read(str(tmp_path / "first.log"))
        second_log = str(tmp_path / "second.log")
        second = _start_app(sample_app_argv, path, display, second_log)
        assert wait_until(lambda: "another server is listening" in _read(second_log))
        with vel.Client(path) as client:
            assert client.version()["protocol"] == 1
        assert first.poll() is None and second.poll() is None
    finally:
        _stop(first)
        _stop(second)


def _connects(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


# --- another local user who can write the socket folder's parent --------------------------------

OTHER_USER = "velother"


@pytest.fixture
def other_user():
    """The second local user (made if missing), as (name, uid); skips unless run as root."""
    if os.geteuid() != 0:
        pytest.skip("another user's attacks need root to run as that user")
    import pwd
    for attempt in range(2):
        try:
            return OTHER_USER, pwd.getpwnam(OTHER_USER).pw_uid
        except KeyError:
            # Another test process may make the user at the same moment: then ours fails once.
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", OTHER_USER], capture_output=True)
    return OTHER_USER, pwd.getpwnam(OTHER_USER).pw_uid


def _as_user(user, code, *args, cwd=None):
    return subprocess.Popen(["runuser", "-u", user, "--", "/usr/bin/python3", "-c", code,
                             *map(str, args)], cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)


# The other user's server: listens at argv[1] and writes whatever a client sends it to argv[2].
FOREIGN_SERVER = r"""
import os, socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(64)
print("LISTENING", flush=True)
while True:
    client, _ = server.accept()
    client.settimeout(5)
    try:
        data = client.recv(65536)
    except OSError:
        data = b""
    if data:
        with open(sys.argv[2], "ab") as received:
            received.write(data)
    client.close()
"""

# Swaps the names argv[1] and argv[2] of the current folder until killed, at random moments
# about a tenth of a millisecond apart (spun, not slept: a sleep this short lasts far longer): a
# server's few steps between two swaps then mostly see one folder, so that a swap between its
# check and its bind is seldom undone before the socket is in place.
FLIPPER = r"""
import ctypes, random, sys, time
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
first, second = sys.argv[1].encode(), sys.argv[2].encode()
print("FLIPPING", flush=True)
while True:
    libc.renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE)
    until = time.perf_counter() + random.random() * 0.0002
    while time.perf_counter() < until:
        pass
"""


def _shared_folder(mode):
    """A folder under the system's temporary folder that the other user can reach."""
    folder = tempfile.mkdtemp(prefix="vel-shared-", dir="/tmp")
    os.chmod(folder, mode)
    return folder


def _stop_process(process):
    # The whole session: runuser's child does not end with runuser.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait(WAIT_SECONDS)


def test_the_client_refuses_another_users_server_and_sends_it_nothing(other_user, tmp_path):
    import vel
    user, uid = other_user
    folder = _shared_folder(0o777)
    try:
        path = os.path.join(folder, "automation.sock")
        received = os.path.join(folder, "received")
        server = _as_user(user, FOREIGN_SERVER, path, received)
        try:
            assert server.stdout.readline().strip() == "LISTENING", server.stderr.read()
            with pytest.raises(vel.PeerRefused) as caught:
                vel.Client(path)
            message = str(caught.value)
            assert f"runs as user {uid} ({user})" in message and "nothing was sent" in message
            assert not os.path.exists(received)
        finally:
            _stop_process(server)
    finally:
        subprocess.run(["rm", "-rf", folder])


def test_the_client_checks_the_servers_user_before_it_sends(vel, monkeypatch):
    import vel as vel_module
    # Seen from a client of another user, this application's server is another user's.
    monkeypatch.setattr(vel_module.client.os, "geteuid", lambda: os.getuid() + 1)
    with pytest.raises(vel_module.PeerRefused):
        vel_module.Client(vel.path)
    monkeypatch.undo()
    with vel_module.Client(vel.path) as client:
        assert client.version()["protocol"] == 1


def test_the_client_refuses_a_server_that_is_not_the_launched_process(vel):
    import vel as vel_module
    # The window manager is no ancestor of the application: as if it had taken the socket.
    if vel.window_manager is None:
        pytest.skip("the check is told another process than the server: here the manager")
    with pytest.raises(vel_module.PeerRefused, match="not the launched process"):
        vel_module.Client(vel.path, launched_pid=vel.window_manager.pid)
    # The launched process itself, and any of its ancestors (this test), are accepted.
    for accepted in (vel.pid, os.getpid()):
        with vel_module.Client(vel.path, launched_pid=accepted) as client:
            assert client.version()["protocol"] == 1


# Starts of the application while the other user swaps its socket folder.
RACE_TRIES = 40
# Connections tried while the swapping goes on, after each start.
RACE_CONNECTS = 20


def test_swapping_the_socket_folder_never_gets_the_socket_or_a_client(
        other_user, sample_app_argv, display, tmp_path):
    import vel
    user, uid = other_user
    parent = _shared_folder(0o777)  # the other user may rename what is in it
    try:
        # The other user's folder with their own server in it, and a link to it.
        theirs = os.path.join(parent, "theirs")
        os.mkdir(theirs, 0o700)
        os.chown(theirs, uid, -1)
        received = os.path.join(theirs, "received")
        fake = _as_user(user, FOREIGN_SERVER, os.path.join(theirs, "automation.sock"), received)
        assert fake.stdout.readline().strip() == "LISTENING", fake.stderr.read()
        outcomes = {"listened": 0, "refused": 0, "peer refused": 0, "served": 0}
        try:
            for attempt in range(RACE_TRIES):
                ours = os.path.join(parent, "ours")
                os.mkdir(ours, 0o700)
                ours_inode = os.stat(ours).st_ino
                decoy = os.path.join(parent, "decoy")
                # Swapped in: a link to their folder, or a folder of their own.
                if attempt % 2:
                    os.symlink(theirs, decoy)
                else:
                    os.mkdir(decoy, 0o777)
                os.lchown(decoy, uid, -1)
                flipper = _as_user(user, FLIPPER, "ours", "decoy", cwd=parent)
                assert flipper.stdout.readline().strip() == "FLIPPING", flipper.stderr.read()
                log_path = str(tmp_path / f"app-{attempt}.log")
                app = _start_app(sample_app_argv, os.path.join(ours, "automation.sock"), display,
                                 log_path)
                try:
                    # Whichever folder holds our inode: the socket, if any, is there.
                    def placed():
                        for name in ("ours", "decoy"):
                            candidate = os.path.join(parent, name)
                            if (os.lstat(candidate).st_ino == ours_inode
                                    and _connects(os.path.join(candidate, "automation.sock"))):
                                return True
                        return False

                    assert wait_until(lambda: placed() or "not listening" in _read(log_path)), \
                        _read(log_path)
                    outcomes["listened" if placed() else "refused"] += 1
                    for _ in range(RACE_CONNECTS):
                        try:
                            with vel.Client(os.path.join(ours, "automation.sock")) as client:
                                assert client.version()["protocol"] == 1
                                outcomes["served"] += 1
                        except vel.PeerRefused:
                            outcomes["peer refused"] += 1
                        except vel.ApplicationGone:
                            pass  # nothing listens under that name at the moment
                    _stop_process(flipper)
                    # Nothing of ours ever lands in the other user's folders.
                    for folder in (parent, theirs, os.path.realpath(decoy)):
                        for entry in os.listdir(folder):
                            if folder == parent and entry in ("ours", "decoy", "theirs"):
                                continue
                            info = os.lstat(os.path.join(folder, entry))
                            if os.lstat(folder).st_ino != ours_inode:
                                assert info.st_uid == uid, (folder, entry, outcomes)
                finally:
                    _stop(app)
                    _stop_process(flipper)
                for name in ("ours", "decoy"):
                    subprocess.run(["rm", "-rf", os.path.join(parent, name)])
            assert not os.path.exists(received), open(received, "rb").read()[:200]
            # Both sides of the race were met: starts that listened and starts refused, and
            # connections that reached the other user's server and were refused.
            print("swap race outcomes:", outcomes)
            assert outcomes["listened"] > 0 and outcomes["peer refused"] > 0, outcomes
        finally:
            _stop_process(fake)
    finally:
        subprocess.run(["rm", "-rf", parent])


# --- careless clients: descriptors, memory, long paths ------------------------------------------

def test_the_server_accepts_again_after_descriptors_ran_out(sample_app_argv):
    import vel
    from conftest import RawConnection
    # Few descriptors for the application: held connections use up the rest.
    with vel.launch(["prlimit", "--nofile=64:64", *sample_app_argv]) as app:
        held = []
        try:
            # The server takes what its descriptors allow; the rest wait in the listen queue.
            while "cannot accept a client" not in app.log() and len(held) < 100:
                held.append(RawConnection(app.path))
                held[-1].request("version", [], len(held))
                wait_until(lambda: "cannot accept a client" in app.log(), seconds=0.05)
            assert "cannot accept a client" in app.log() and "Too many open files" in app.log()
            # Connections beyond the limit wait; nothing is lost of what they asked.
            answered = [c.reply_to(i + 1) for i, c in enumerate(held[:5])]
            assert all(reply["result"]["protocol"] == 1 for reply in answered)
            for connection in held:
                connection.close()
            held.clear()
            with vel.Client(app.path) as client:
                assert client.version()["protocol"] == 1
            assert app.version()["protocol"] == 1
            assert app.log().count("cannot accept a client") == 1, app.log()
            assert stat.S_ISSOCK(os.lstat(app.path).st_mode)
        finally:
            for connection in held:
                connection.close()


def _resident_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS")


def test_memory_stays_bounded_whatever_clients_send(vel):
    import threading
    from conftest import RawConnection
    # The testing task waits (for a text that never comes) while clients pour in requests.
    holder = RawConnection(vel.path)
    holder.request("waitForProperty", ["MainWindow.NameEdit", "text", "never typed", 60000], 1)
    before = _resident_bytes(vel.pid)
    line = (b'{"jsonrpc": "2.0", "method": "version", "id": 1, "pad": "'
            + b"p" * (1024 * 1024 - 100) + b'"}\n')
    floods = [RawConnection(vel.path) for _ in range(2)]

    def pour(connection):
        connection.socket.settimeout(None)
        try:
            for _ in range(256):  # 256 MiB a connection
                connection.socket.sendall(line)
        except OSError:
            pass  # closed by the test once it has measured

    threads = [threading.Thread(target=pour, args=(c,), daemon=True) for c in floods]
    for thread in threads:
        thread.start()
    try:
        assert wait_until(lambda: "bytes wait across the clients" in vel.log()), vel.log()
        # What the server holds now is all it will hold: the rest waits in the kernel.
        grown = _resident_bytes(vel.pid) - before
        print(f"resident memory grew by {grown / 2**20:.1f} MiB with 512 MiB sent")
        assert grown < 160 * 2**20
        assert all(thread.is_alive() for thread in threads), "the senders are held back"
    finally:
        for connection in floods:
            connection.socket.shutdown(socket.SHUT_RDWR)
            connection.close()
        holder.close()
        for thread in threads:
            thread.join(WAIT_SECONDS)


@pytest.fixture
def short_tmp():
    """A folder with a short path, for paths of a chosen length."""
    folder = tempfile.mkdtemp(prefix="vel-", dir="/tmp")
    yield folder
    subprocess.run(["rm", "-rf", folder])


def _deep_folder(base, length):
    """A 0700 folder of its own whose path is `length` bytes long."""
    folder = tempfile.mkdtemp(dir=base)
    room = length - len(os.fsencode(folder)) - 1
    assert room > 0
    path = os.path.join(folder, "d" * room)
    os.mkdir(path, 0o700)
    return path


def test_every_socket_path_that_fits_works_and_a_longer_one_is_refused(
        sample_app_argv, display, tmp_path, short_tmp):
    import vel
    import vel.launch as launching
    from vel.client import MAX_SOCKET_PATH_BYTES
    name = "automation.sock"
    # 98 to 107 bytes were refused once: the staging name was longer than the path.
    for length in (98, MAX_SOCKET_PATH_BYTES):
        folder = _deep_folder(short_tmp, length - len(name) - 1)
        path = os.path.join(folder, name)
        assert len(os.fsencode(path)) == length
        log_path = str(tmp_path / f"app-{length}.log")
        app = _start_app(sample_app_argv, path, display, log_path)
        try:
            assert wait_until(lambda: _connects(path)), _read(log_path)
            with vel.Client(path) as client:
                assert client.version()["protocol"] == 1
        finally:
            _stop(app)

    folder = _deep_folder(short_tmp, MAX_SOCKET_PATH_BYTES + 1 - len(name) - 1)
    path = os.path.join(folder, name)
    log_path = str(tmp_path / "app-long.log")
    app = _start_app(sample_app_argv, path, display, log_path)
    try:
        assert wait_until(lambda: "not listening" in _read(log_path)), _read(log_path)
        assert (f"the socket path is {MAX_SOCKET_PATH_BYTES + 1} bytes long; a local socket's "
                f"path holds at most {MAX_SOCKET_PATH_BYTES} bytes") in _read(log_path)
    finally:
        _stop(app)
    with pytest.raises(ValueError, match=f"at most {MAX_SOCKET_PATH_BYTES} bytes"):
        vel.Client(path)



def test_vel_launch_refuses_a_socket_path_too_long_at_once(sample_app_argv, short_tmp,
                                                           monkeypatch):
    import vel
    from vel.client import MAX_SOCKET_PATH_BYTES
    # A long temporary folder: the launch's socket path will not fit.
    long_tmp = _deep_folder(short_tmp, 100)
    monkeypatch.setattr(tempfile, "tempdir", long_tmp)
    started = time.monotonic()
    with pytest.raises(vel.LaunchError, match=f"at most {MAX_SOCKET_PATH_BYTES} bytes"):
        with vel.launch(sample_app_argv, timeout=30):
            pass
    assert time.monotonic() - started < 10, "said at once, not after the launch's bound"
    assert os.listdir(long_tmp) == [], "nothing is left behind"
