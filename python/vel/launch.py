"""Starting an application with its automation server on a private X server."""

import contextlib
import os
import secrets
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from .client import DEFAULT_CALL_TIMEOUT, DEFAULT_WAIT_MS, ApplicationGone, Client, socket_path_refusal

SOCKET_VARIABLE = "VEL_AUTOMATION_SOCKET"
# The injection library that starts the server in an application that does not link it, and the
# server's library that it loads.
INJECT_VARIABLE = "VEL_INJECT_LIBRARY"
AUTOMATION_LIBRARY_VARIABLE = "VEL_AUTOMATION_LIBRARY"
# The pid of the process that starts the application: the injection library serves only in the
# process whose parent that is (and what it execs).
INJECT_LAUNCHER_VARIABLE = "VEL_INJECT_LAUNCHER"
_INJECT_FILE = "libVelInject.so"
# The libraries of a Qt 6 build carry the Qt major in their names.
_INJECT_FILES = (_INJECT_FILE, "libVelInjectQt6.so")
DEFAULT_TIMEOUT = 30.0
_POLL_SECONDS = 0.02
_STOP_SECONDS = 5.0
_LOG_TAIL_LINES = 40
_SCREEN = "1920x1080x24"
# The private server's MIT-MAGIC-COOKIE-1: this many random bytes, in the launch's 0700 folder.
_COOKIE_BYTES = 16
_XAUTH_SECONDS = 10.0
_SERVER_AUTH_FILE = "xvfb.auth"
_CLIENT_AUTH_FILE = "xauthority"
# The window manager of the private display (Debian's openbox, which scripts/setup installs):
# without one, no window is active after a dialog closes and nothing maximizes. It has its own
# home in the launch's folder, so nothing of the user's configuration changes it.
WINDOW_MANAGER = "openbox"
_WINDOW_MANAGER_FOLDER = "window-manager"
_WINDOW_MANAGER_CONFIG_FILE = "rc.xml"
# A manager has taken the display once the root window names its check window.
_WINDOW_MANAGER_PROPERTY = "_NET_SUPPORTING_WM_CHECK"
_XPROP_SECONDS = 10.0
# The same configuration as scripts/lib/openbox-rc.xml, the shell scripts' (a test compares
# them): here, because an installed package has no scripts/ beside it.
WINDOW_MANAGER_CONFIG = """\
<?xml version="1.0" encoding="UTF-8"?>
<!-- The window manager of our private displays (scripts/lib/xvfb.sh, python/vel/launch.py).
     It is there to activate, place and maximize windows as a desktop does, and to take nothing
     that a test sends: no key bindings at all (an empty keyboard section replaces the built-in
     Alt+Tab and Alt+F4), one desktop, no root menu, no wheel on the root, and no mouse binding
     on the windows themselves: a click-to-focus binding grabs each press and holds it until
     the manager lets it go, after the application has answered that it handled the input, so
     keys typed right after a click reached the widget that had the focus before. Windows keep
     a title bar with only their title on it (no buttons that a stray click could close one
     with): without a frame that moves the client, Qt kept (0, 0) as the place of a dialog it
     had placed itself, in most launches. -->
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus>
    <focusNew>yes</focusNew>
    <!-- A pointer that crosses a window (every click and drag of a test does) moves no focus. -->
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <underMouse>no</underMouse>
    <raiseOnFocus>no</raiseOnFocus>
  </focus>
  <placement>
    <policy>Smart</policy>
    <center>yes</center>
    <monitor>Primary</monitor>
    <primaryMonitor>1</primaryMonitor>
  </placement>
  <theme>
    <name>Clearlooks</name>
    <titleLayout>L</titleLayout>
    <animateIconify>no</animateIconify>
  </theme>
  <desktops>
    <number>1</number>
    <firstdesk>1</firstdesk>
    <popupTime>0</popupTime>
  </desktops>
  <resize>
    <drawContents>yes</drawContents>
    <popupShow>Never</popupShow>
  </resize>
  <margins>
    <top>0</top>
    <bottom>0</bottom>
    <left>0</left>
    <right>0</right>
  </margins>
  <keyboard>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <screenEdgeWarpTime>0</screenEdgeWarpTime>
    <context name="Titlebar">
      <mousebind button="Left" action="Press">
        <action name="Focus"/>
        <action name="Raise"/>
      </mousebind>
    </context>
  </mouse>
  <menu>
    <hideDelay>0</hideDelay>
  </menu>
</openbox_config>
"""


class LaunchError(RuntimeError):
    """The application or its X server did not come up; the message ends with the log's tail."""


def _signal_name(returncode):
    if returncode is None or returncode >= 0:
        return f"exit status {returncode}"
    try:
        return f"signal {signal.Signals(-returncode).name}"
    except ValueError:
        return f"signal {-returncode}"


def _log_tail(path, lines=_LOG_TAIL_LINES):
    try:
        with open(path, "rb") as log:
            text = log.read().decode("utf-8", "replace")
    except OSError:
        return ""
    return "\n".join(text.splitlines()[-lines:])


class Application(Client):
    """A launched application: a connected Client that also knows the process and its log."""

    def __init__(self, path, process, log_path, display, call_timeout=DEFAULT_CALL_TIMEOUT,
                 xauthority=None, strict=True, wait=DEFAULT_WAIT_MS, environment=None,
                 window_manager=None):
        self.process = process
        # The private display's window manager (a Popen), or None: a bare or an existing display.
        self.window_manager = window_manager
        self.log_path = log_path
        self.display = display
        # The cookie file that lets a client in to `display` (XAUTHORITY for whatever else talks
        # to it: screenshots, video, xdotool); None on an existing display reached without one.
        self.xauthority = xauthority
        # The application's environment: what else of ours talks to its display uses it too.
        self.environment = environment
        super().__init__(path, timeout=call_timeout, strict=strict, wait=wait,
                         launched_pid=process.pid if process is not None else None)

    @property
    def pid(self):
        return self.process.pid

    def log(self):
        """Everything the application wrote to its standard output and error so far."""
        try:
            with open(self.log_path, "rb") as log:
                return log.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def exit_description(self, wait=1.0):
        """How the application ended ('signal SIGSEGV', 'exit status 0'), or None if it runs."""
        try:
            self.process.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            return None
        return _signal_name(self.process.returncode)

    def _gone(self, why):
        ended = self.exit_description()
        state = f"; it ended with {ended}" if ended else ""
        return ApplicationGone(f"the application has gone ({why}{state})\n"
                               f"--- application log (tail) ---\n{_log_tail(self.log_path)}")


def _xauth_add(path, display, cookie):
    """Adds an entry for `display` with `cookie` to the cookie file `path` (0600). The command
    goes to xauth on its standard input: on its command line every user could read the cookie."""
    os.close(os.open(path, os.O_WRONLY | os.O_CREAT, 0o600))
    try:
        done = subprocess.run(["xauth", "-q", "-f", path, "source", "-"],
                              input=f"add {display} . {cookie}\n".encode(),
                              capture_output=True, timeout=_XAUTH_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise LaunchError(f"cannot run xauth (scripts/setup installs it): {error}") from error
    if done.returncode != 0:
        raise LaunchError(f"xauth could not write {path}: "
                          f"{done.stderr.decode('utf-8', 'replace').strip()}")


def _start_xvfb(folder, timeout, screen=_SCREEN):
    """A private Xvfb that takes only clients with its fresh cookie: (process, ":N", the
    clients' cookie file). `folder` must be the caller's own 0700 folder."""
    cookie = secrets.token_hex(_COOKIE_BYTES)
    # The server reads every cookie of its file, whatever display an entry names; the number is
    # known only once it runs. So its file first, the clients' entry for that number after.
    server_auth = os.path.join(folder, _SERVER_AUTH_FILE)
    _xauth_add(server_auth, ":0", cookie)
    read_end, write_end = os.pipe()
    log = open(os.path.join(folder, "xvfb.log"), "wb")
    try:
        # -noreset: without it the server resets when its last client leaves.
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-auth", server_auth, "-noreset",
             "-nolisten", "tcp", "-screen", "0", screen],
            pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL, env=lifetime_environment(os.environ))
    except OSError as error:
        os.close(read_end)
        os.close(write_end)
        log.close()
        raise LaunchError(f"cannot start Xvfb: {error}") from error
    finally:
        if not log.closed:
            log.close()
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + timeout
    try:
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                break
            ready, _, _ = select.select([read_end], [], [], remaining)
            if not ready:
                break
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read_end)
    number = number.strip()
    if not number.isdigit():
        _stop(process)
        raise LaunchError("Xvfb did not report a display\n"
                          + _log_tail(os.path.join(folder, "xvfb.log")))
    display = f":{number.decode()}"
    client_auth = os.path.join(folder, _CLIENT_AUTH_FILE)
    try:
        _xauth_add(client_auth, display, cookie)
    except LaunchError:
        _stop(process)
        raise
    return process, display, client_auth


def _window_manager_ready(display, xauthority):
    """Whether a window manager has taken `display`: the root window's check property is set."""
    try:
        done = subprocess.run(["xprop", "-display", display, "-root", _WINDOW_MANAGER_PROPERTY],
                              env={"PATH": os.environ.get("PATH", os.defpath),
                                   "XAUTHORITY": xauthority},
                              capture_output=True, timeout=_XPROP_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise LaunchError(f"cannot run xprop (scripts/setup installs x11-utils): "
                          f"{error}") from error
    return done.returncode == 0 and b"window id" in done.stdout


def _start_window_manager(folder, display, xauthority, timeout):
    """The window manager on the private `display`, with its cookie and our configuration,
    once it has taken the display (at most `timeout` seconds)."""
    home = os.path.join(folder, _WINDOW_MANAGER_FOLDER)
    os.mkdir(home, 0o700)
    config = os.path.join(home, _WINDOW_MANAGER_CONFIG_FILE)
    with open(config, "w", encoding="utf-8") as file:
        file.write(WINDOW_MANAGER_CONFIG)
    log_path = os.path.join(folder, "window-manager.log")
    # Only what it needs: the user's session, configuration and themes stay out of it.
    environment = {
        "PATH": os.environ.get("PATH", os.defpath),
        "DISPLAY": display,
        "XAUTHORITY": xauthority,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CONFIG_DIRS": home,
        "XDG_DATA_DIRS": "/usr/share",
    }
    environment = lifetime_environment(environment)
    with open(log_path, "wb") as log:
        try:
            process = subprocess.Popen(
                [WINDOW_MANAGER, "--sm-disable", "--config-file", config],
                env=environment, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        except OSError as error:
            raise LaunchError(f"cannot start the window manager {WINDOW_MANAGER} (scripts/setup "
                              f"installs it; window_manager=False runs without): "
                              f"{error}") from error
    deadline = time.monotonic() + timeout
    try:
        while not _window_manager_ready(display, xauthority):
            if process.poll() is not None:
                raise LaunchError(f"the window manager {WINDOW_MANAGER} ended with "
                                  f"{_signal_name(process.returncode)} before it took {display}\n"
                                  + _log_tail(log_path))
            if time.monotonic() > deadline:
                raise LaunchError(f"the window manager {WINDOW_MANAGER} did not take {display} "
                                  f"within {timeout} s\n" + _log_tail(log_path))
            time.sleep(_POLL_SECONDS)
    except BaseException:
        _stop(process)
        raise
    return process


def _stop(process):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=_STOP_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# Every process we start carries this variable, whose value names the process that started it, so
# that a watchdog can end them all when that process ends, however it ends (SIGKILL included).
LIFETIME_VARIABLE = "VEL_LIFETIME"
_LIFETIME_TOKEN_BYTES = 16
# What the watchdog gives them: SIGTERM (Xvfb removes its lock and socket), then SIGKILL.
_LIFETIME_TERM_SECONDS = 2.0
_LIFETIME_KILL_SECONDS = 1.0
# The watchdog: a Python of its own session (a signal to our process group leaves it), blocked
# on a pipe whose only writer is the process that started it. The pipe also carries the launch
# folders to remove ("+path" / "-path" lines). When it closes, every process of this user whose
# environment holds the marker is ended: the launched ones and whatever they started, even what
# left their process group or session (a bus daemon an application started for itself).
_WATCHDOG = r"""
import os, shutil, signal, sys, time
marker = sys.argv[1].encode()
term_seconds, kill_seconds = float(sys.argv[2]), float(sys.argv[3])
folders, pending = set(), b""
while True:
    try:
        chunk = os.read(0, 65536)
    except InterruptedError:
        continue
    except OSError:
        chunk = b""
    if not chunk:
        break
    pending += chunk
    *lines, pending = pending.split(b"\n")
    for line in lines:
        (folders.add if line[:1] == b"+" else folders.discard)(os.fsdecode(line[1:]))

def marked():
    found = []
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/" + name + "/environ", "rb") as environ:
                if marker in environ.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass  # gone, or another user's
    return found

for sig, seconds in ((signal.SIGTERM, term_seconds), (signal.SIGKILL, kill_seconds)):
    pids = marked()
    for pid in pids:
        try:
            os.kill(pid, sig)
        except OSError:
            pass
    deadline = time.monotonic() + seconds
    while pids and time.monotonic() < deadline:
        time.sleep(0.05)
        pids = marked()
    if not pids:
        break
for folder in folders:
    shutil.rmtree(folder, ignore_errors=True)
"""


class _Lifetime:
    """This process's watchdog, started on first use (again in a forked child)."""

    _lock = threading.Lock()
    _owner = None
    _marker = None
    _pipe = None
    _process = None

    @classmethod
    def marker(cls):
        """The environment entry (NAME, value) for a process that must not outlive us."""
        with cls._lock:
            if cls._owner != os.getpid():
                cls._start()
            return LIFETIME_VARIABLE, cls._marker

    @classmethod
    def _start(cls):
        marker = f"{os.getpid()}-{secrets.token_hex(_LIFETIME_TOKEN_BYTES)}"
        read_end, write_end = os.pipe()
        try:
            process = subprocess.Popen(
                [sys.executable, "-I", "-c", _WATCHDOG, f"{LIFETIME_VARIABLE}={marker}",
                 str(_LIFETIME_TERM_SECONDS), str(_LIFETIME_KILL_SECONDS)],
                stdin=read_end, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
        except OSError as error:
            os.close(write_end)
            raise LaunchError(
                f"cannot start the watchdog of launched processes: {error}") from error
        finally:
            os.close(read_end)
        # A forked child's copy of the parent's pipe stays open; only this process writes it.
        cls._owner, cls._marker, cls._pipe, cls._process = (
            os.getpid(), marker, os.fdopen(write_end, "wb", buffering=0), process)

    @classmethod
    def folder(cls, path, keep):
        """Tells the watchdog to remove `path` if we end first (keep=True), or not (False)."""
        with cls._lock:
            if cls._owner != os.getpid():
                cls._start()
            try:
                cls._pipe.write(("+" if keep else "-").encode() + os.fsencode(path) + b"\n")
            except OSError:
                pass


def lifetime_environment(environment):
    """`environment` (a dict) with the entry that has the watchdog end its process with ours."""
    name, value = _Lifetime.marker()
    return dict(environment, **{name: value})


def _injection_library(environment):
    """$VEL_INJECT_LIBRARY, else the library beside an installed package (<prefix>/lib/python/vel
    -> <prefix>/lib), else the build tree's ($VEL_BUILD_DIR or build/ of the checkout)."""
    named = environment.get(INJECT_VARIABLE, "")
    if named:
        return named
    package = os.path.dirname(os.path.abspath(__file__))
    checkout = os.path.dirname(os.path.dirname(package))
    build = environment.get("VEL_BUILD_DIR") or os.path.join(checkout, "build")
    for folder in (os.path.dirname(os.path.dirname(package)), os.path.join(build, "lib")):
        for name in _INJECT_FILES:
            candidate = os.path.join(folder, name)
            if os.path.isfile(candidate):
                return candidate
    return ""


def _socket_answers(path):
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


@contextlib.contextmanager
def launch(argv, env=None, display=None, timeout=DEFAULT_TIMEOUT, inject=False,
           call_timeout=DEFAULT_CALL_TIMEOUT, strict=True, wait=DEFAULT_WAIT_MS,
           window_manager=True):
    """Start `argv` with its automation server and yield a connected Application.

    A private Xvfb (its own display from -displayfd, only for clients with its fresh cookie,
    whose file is the Application's `xauthority` and the application's XAUTHORITY) unless
    `display` is given (then the environment's XAUTHORITY, if any, stays); the socket in a
    fresh 0700 folder; Qt's X11 settings. On the private display a window manager runs first
    (WINDOW_MANAGER, with the display's cookie and a configuration that binds no keys; the
    Application's `window_manager`), so that windows are activated, placed and maximized as on
    a desktop; `window_manager=False` leaves the display bare. A given `display` gets none of
    ours. Waits up to `timeout` seconds for the manager, and again for the socket. On exit the
    application, the window manager and the X server are ended. If the application dies before
    its socket answers, LaunchError carries the tail of its log. `inject=True` starts an
    application that does not link the server with the injection library preloaded
    ($VEL_INJECT_LIBRARY, else the one beside this package or in the build tree); it starts the
    server in it. Each call of the Application waits at most `call_timeout` seconds for its
    reply (CallTimeout). `strict` and `wait` are the Client's: failure values raise
    ActionFailed, and actions on names first wait up to `wait` ms for their target.
    """
    if isinstance(argv, str):
        argv = [argv]
    argv = [str(part) for part in argv]
    folder = tempfile.mkdtemp(prefix="vel-")  # 0700, owned by us
    _Lifetime.folder(folder, True)
    xvfb = None
    manager = None
    process = None
    app = None
    xauthority = None
    try:
        # A path the server would refuse is said at once, not after the launch bound.
        refusal = socket_path_refusal(os.path.join(folder, "automation.sock"))
        if refusal:
            raise LaunchError(f"{refusal}: choose a shorter TMPDIR")
        if display is None:
            xvfb, display, xauthority = _start_xvfb(folder, timeout)
            if window_manager:
                manager = _start_window_manager(folder, display, xauthority, timeout)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        path = os.path.join(folder, "automation.sock")
        environment = dict(os.environ)
        environment.update(env or {})
        if xauthority:
            environment["XAUTHORITY"] = xauthority
        else:
            xauthority = environment.get("XAUTHORITY") or None
        environment.update({
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "QT_XCB_GL_INTEGRATION": "none",
            # Qt's messages go to the log (standard error), not to the system's journal.
            "QT_FORCE_STDERR_LOGGING": "1",
            "XDG_RUNTIME_DIR": runtime,
            SOCKET_VARIABLE: path,
        })
        environment = lifetime_environment(environment)
        if inject:
            library = _injection_library(environment)
            if not library or not os.path.isfile(library):
                raise LaunchError(f"inject=True needs the injection library {_INJECT_FILE}: "
                                  f"none found; set ${INJECT_VARIABLE} (now {library!r})")
            # The server's library of the same build: libVelInject[Qt6].so -> libVelAutomation[Qt6].so
            server = os.path.join(os.path.dirname(library),
                                  os.path.basename(library).replace("Inject", "Automation", 1))
            if AUTOMATION_LIBRARY_VARIABLE not in environment and os.path.isfile(server):
                environment[AUTOMATION_LIBRARY_VARIABLE] = server
            preload = environment.get("LD_PRELOAD", "")
            environment["LD_PRELOAD"] = f"{library} {preload}".strip()
            # Only the process started here serves: not a helper it starts before its
            # application object, which inherits all of this (the library checks the pid).
            environment[INJECT_LAUNCHER_VARIABLE] = str(os.getpid())
        # Where we look for the library is ours, not the application's or its children's.
        environment.pop(INJECT_VARIABLE, None)
        log_path = os.path.join(folder, "app.log")
        with open(log_path, "wb") as log:
            try:
                process = subprocess.Popen(argv, env=environment, stdout=log,
                                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            except OSError as error:
                raise LaunchError(f"cannot start {argv[0]}: {error}") from error
        deadline = time.monotonic() + timeout
        while not _socket_answers(path):
            if process.poll() is not None:
                raise LaunchError(f"{argv[0]} ended with {_signal_name(process.returncode)} "
                                  f"before its automation socket answered\n"
                                  f"--- application log (tail) ---\n{_log_tail(log_path)}")
            if time.monotonic() > deadline:
                raise LaunchError(f"{argv[0]} did not open its automation socket {path} within "
                                  f"{timeout} s\n--- application log (tail) ---\n"
                                  f"{_log_tail(log_path)}")
            time.sleep(_POLL_SECONDS)
        app = Application(path, process, log_path, display, call_timeout, xauthority,
                          strict=strict, wait=wait, environment=environment,
                          window_manager=manager)
        yield app
    finally:
        if app is not None:
            app.close()
        _stop(process)
        _stop(manager)
        _stop(xvfb)
        shutil.rmtree(folder, ignore_errors=True)
        _Lifetime.folder(folder, False)
