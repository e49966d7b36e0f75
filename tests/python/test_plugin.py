"""The pytest plugin on a small suite of its own: a failure leaves its artifacts named in the
JUnit report, a crashing application fails only its test, and xdist workers each have their
own application and X server."""

import os
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

SUITE = '''
import os
import signal

def test_passes(vel):
    assert vel.version()["protocol"] == 1

def test_fails(vel):
    assert vel.mouseLeftClick("MainWindow.NoSuchWidget")

def test_crashes(vel):
    # SIGABRT: a sanitizer build turns a SIGSEGV into its own report and exit status.
    os.kill(vel.pid, signal.SIGABRT)
    vel.version()

def test_after_the_crash(vel):
    assert vel.isSlowdownFlagOn() is False
'''


def test_failures_leave_artifacts_and_a_crash_fails_only_its_test(tmp_path, sample_app_argv):
    (tmp_path / "test_suite.py").write_text(SUITE)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    artifacts = tmp_path / "artifacts"
    report = tmp_path / "report.xml"
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    run = subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-n", "2", "-q", str(tmp_path / "test_suite.py"), "--rootdir", str(tmp_path),
         "--vel-app", " ".join(app), "--vel-artifacts", str(artifacts),
         "--junitxml", str(report)],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=240)
    assert run.returncode == 1, run.stdout + run.stderr
    cases = {case.get("name"): case for case in ElementTree.parse(report).iter("testcase")}
    assert set(cases) == {"test_passes", "test_fails", "test_crashes", "test_after_the_crash"}
    assert cases["test_passes"].find("failure") is None
    assert cases["test_after_the_crash"].find("failure") is None, "the suite goes on"
    crash = cases["test_crashes"].find("failure")
    assert crash is not None and "SIGABRT" in crash.get("message", "") + (crash.text or "")

    properties = {prop.get("name"): prop.get("value")
                  for prop in cases["test_fails"].iter("property")}
    assert os.path.getsize(properties["vel_screenshot"]) > 0
    with open(properties["vel_screenshot"], "rb") as png:
        assert png.read(8) == b"\x89PNG\r\n\x1a\n"
    assert os.path.isfile(properties["vel_log"])
    with open(properties["vel_last_failure_reason"], encoding="utf-8") as reason:
        assert "NoSuchWidget" in reason.read()
    crash_properties = {prop.get("name") for prop in cases["test_crashes"].iter("property")}
    assert "vel_log" in crash_properties


MODULE_SUITE = '''
def test_first(vel):
    with open("pids", "a") as out:
        out.write("%d\\n" % vel.pid)

def test_second(vel):
    with open("pids", "a") as out:
        out.write("%d\\n" % vel.pid)

def test_crashes(vel):
    import os, signal
    os.kill(vel.pid, signal.SIGABRT)
    vel.version()

def test_after_the_crash(vel):
    with open("pids", "a") as out:
        out.write("%d\\n" % vel.pid)
    assert vel.version()["protocol"] == 1
'''


def test_module_scope_shares_one_application_until_it_crashes(tmp_path, sample_app_argv):
    (tmp_path / "test_module.py").write_text(MODULE_SUITE)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    run = subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-q", str(tmp_path / "test_module.py"), "--rootdir", str(tmp_path),
         "--vel-app", " ".join(app), "--vel-scope", "module"],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=120)
    assert run.returncode == 1 and "1 failed, 3 passed" in run.stdout, run.stdout + run.stderr
    pids = (tmp_path / "pids").read_text().split()
    assert len(pids) == 3 and pids[0] == pids[1] != pids[2]


HUNG_SUITE = '''
import os
import signal

def test_waits_forever(vel):
    vel.call("waitForWidget", "Nope", 600000, timeout=None)

def test_application_stops_answering(vel):
    vel.mouseMove("MainWindow.'Apply'")
    os.kill(vel.pid, signal.SIGSTOP)
    vel.version(timeout=None)

def test_after_them(vel):
    assert vel.version()["protocol"] == 1
'''


def _run_suite(tmp_path, sample_app_argv, suite, *options):
    (tmp_path / "test_suite.py").write_text(suite)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    started = time.monotonic()
    run = subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-q", str(tmp_path / "test_suite.py"), "--rootdir", str(tmp_path),
         "--vel-app", " ".join(app), "--vel-artifacts", str(tmp_path / "artifacts"),
         "--junitxml", str(tmp_path / "report.xml"), *options],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=240)
    cases = {case.get("name"): case
             for case in ElementTree.parse(tmp_path / "report.xml").iter("testcase")}
    return run, cases, time.monotonic() - started


def test_a_hung_test_leaves_its_artifacts_within_seconds(tmp_path, sample_app_argv):
    # The bound is the test's own, not its launch's: on a busy machine a launch alone can take
    # longer, and a timeout in the fixture's setup is no hung test.
    run, cases, took = _run_suite(tmp_path, sample_app_argv, HUNG_SUITE, "--timeout", "3",
                                  "-o", "timeout_func_only=true")
    assert run.returncode == 1, run.stdout + run.stderr
    # Two tests of 3 s each, three launches, a stopped application ended: well under a minute.
    assert took < 45, (took, run.stdout)
    assert cases["test_after_them"].find("failure") is None
    for test, call in (("test_waits_forever", "waitForWidget('Nope', 600000)"),
                       ("test_application_stops_answering", "version()")):
        properties = {prop.get("name"): prop.get("value") for prop in cases[test].iter("property")}
        with open(properties["vel_screenshot"], "rb") as png:
            assert png.read(8) == b"\x89PNG\r\n\x1a\n", test
        with open(properties["vel_last_failure_reason"], encoding="utf-8") as reason:
            assert f"{call} had no reply after" in reason.read(), test
        assert os.path.isfile(properties["vel_log"])
