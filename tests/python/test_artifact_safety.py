"""What a test keeps cannot be turned against the tester by another local user: no artifact is
written through a link planted at its path or at the artifacts folder, a folder that another
user could change is not used, kept files are the tester's alone unless shared on purpose, each
test has a folder of its own, and merge-reports copies regular files only."""

import os
import stat
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import pytest

from vel import _safefiles
from vel.pytest_plugin import _safe_name
from vel.video import ffmpeg_available

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SECRET = b"the tester's own file\n"
# A user id that no account on the machine has: "another user" for chown.
OTHER_UID = 54321

FAILING = '''
def test_fails(vel):
    assert vel.mouseLeftClick("MainWindow.NoSuchWidget")
'''

SIMILAR_IDS = ["a/b", "a_b", "a b", "a?b", "x" * 160 + "1", "x" * 160 + "2"]
COLLIDING = f'''
import pytest

@pytest.mark.parametrize("name", {SIMILAR_IDS!r})
def test_id(vel, name):
    assert vel.mouseLeftClick("MainWindow.NoSuchWidget")
'''

ARTIFACT_FILES = ["application.log", "screenshot.png", "last-failure-reason.txt", "trace.html",
                  "video.webm", "video.webm.log"]


def _secret(tmp_path):
    secret = tmp_path / "secret.txt"
    secret.write_bytes(SECRET)
    secret.chmod(0o600)
    return secret


def _run_suite(tmp_path, sample_app_argv, source, artifacts, *options):
    suite = tmp_path / "suite"
    suite.mkdir(exist_ok=True)
    (suite / "test_suite.py").write_text(source)
    app = [os.path.abspath(sample_app_argv[0])] + sample_app_argv[1:]
    report = tmp_path / "report.xml"
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(p for p in sys.path if p)
    run = subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "vel.pytest_plugin",
         "-q", str(suite / "test_suite.py"), "--rootdir", str(suite), "--vel-app",
         " ".join(app), "--vel-artifacts", str(artifacts), "--vel-wait", "0",
         "--junitxml", str(report), *options],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=240)
    cases = {}
    if report.exists():
        for case in ElementTree.parse(report).iter("testcase"):
            cases[case.get("name")] = {p.get("name"): p.get("value")
                                       for p in case.iter("property")}
    return run, cases


def _mode(path):
    return stat.S_IMODE(os.lstat(path).st_mode)


def test_links_planted_at_every_artifact_path_are_replaced_not_followed(tmp_path,
                                                                        sample_app_argv):
    secret = _secret(tmp_path)
    artifacts = tmp_path / "artifacts"
    folder = artifacts / _safe_name("test_suite.py::test_fails")
    folder.mkdir(parents=True, mode=0o700)
    for name in ARTIFACT_FILES:
        os.symlink(secret, folder / name)
    video = ["--vel-video", "on"] if ffmpeg_available() else []
    run, cases = _run_suite(tmp_path, sample_app_argv, FAILING, artifacts, "--vel-trace", "on",
                            *video)
    assert run.returncode == 1, run.stdout + run.stderr
    assert secret.read_bytes() == SECRET, "nothing was written through a link"
    assert _mode(secret) == 0o600
    kept = cases["test_fails"]
    expected = ["vel_log", "vel_screenshot", "vel_last_failure_reason", "vel_trace"]
    expected += ["vel_video"] if video else []
    assert set(expected) <= set(kept), kept
    for key in expected:
        path = kept[key]
        assert os.path.dirname(path) == str(folder), (key, path)
        assert stat.S_ISREG(os.lstat(path).st_mode), f"{key}: the link was replaced"
        assert _mode(path) == 0o600, (key, oct(_mode(path)))
    # ffmpeg's log is kept only when ffmpeg failed: its link stays as it was, unwritten.
    log = folder / "video.webm.log"
    assert log.is_symlink() or _mode(log) == 0o600
    assert _mode(folder) == 0o700
    assert not [name for name in os.listdir(folder) if name.startswith(".")], "no leftovers"


def _link_to_folder(tmp_path):
    target = tmp_path / "elsewhere"
    target.mkdir()
    root = tmp_path / "planted"
    os.symlink(target, root)
    return root, target, "is a symbolic link"


def _writable_by_all(tmp_path):
    root = tmp_path / "planted"
    root.mkdir()
    root.chmod(0o777)
    return root, root, "writable by other users (mode 0777)"


def _owned_by_another(tmp_path):
    if os.geteuid() != 0:
        pytest.skip("making a folder of another user needs root")
    root = tmp_path / "planted"
    root.mkdir(mode=0o755)
    os.chown(root, OTHER_UID, OTHER_UID)
    assert os.stat(root).st_uid == OTHER_UID
    return root, root, f"owned by user {OTHER_UID}"


@pytest.mark.parametrize("plant", [_link_to_folder, _writable_by_all, _owned_by_another],
                         ids=["link", "mode-0777", "another-owner"])
def test_an_artifacts_folder_another_user_could_change_is_not_used(tmp_path, sample_app_argv,
                                                                   plant):
    root, target, why = plant(tmp_path)
    run, cases = _run_suite(tmp_path, sample_app_argv, FAILING, root)
    assert run.returncode == 1, run.stdout + run.stderr
    assert os.listdir(target) == [], "nothing was written into the planted folder"
    output = run.stdout + run.stderr
    assert why in output and "the artifacts are in" in output, output
    log = cases["test_fails"]["vel_log"]
    private = os.path.dirname(os.path.dirname(log))
    assert not os.path.realpath(log).startswith(os.path.realpath(target) + os.sep)
    assert os.stat(private).st_uid == os.geteuid() and _mode(private) == 0o700
    assert _mode(log) == 0o600


def test_in_a_sticky_shared_folder_a_test_folder_made_by_another_user_is_not_used(
        tmp_path, sample_app_argv):
    if os.geteuid() != 0:
        pytest.skip("making a folder of another user needs root")
    shared = tmp_path / "shared"
    shared.mkdir()
    shared.chmod(0o1777)  # like a CI runner's temporary folder: ours, everyone may add to it
    planted = shared / _safe_name("test_suite.py::test_fails")
    planted.mkdir(mode=0o777)
    planted.chmod(0o777)
    os.chown(planted, OTHER_UID, OTHER_UID)
    run, cases = _run_suite(tmp_path, sample_app_argv, FAILING, shared)
    assert run.returncode == 1, run.stdout + run.stderr
    assert os.listdir(planted) == [], "nothing was written into the other user's folder"
    assert f"owned by user {OTHER_UID}" in run.stdout + run.stderr
    folder = os.path.dirname(cases["test_fails"]["vel_log"])
    assert os.path.dirname(folder) == str(shared) and folder != str(planted), folder
    assert os.path.basename(folder).startswith(planted.name + "-")
    assert _mode(folder) == 0o700 and os.stat(folder).st_uid == os.geteuid()


def test_ids_that_read_alike_get_folders_of_their_own_with_the_mode_asked(tmp_path,
                                                                         sample_app_argv):
    artifacts = tmp_path / "artifacts"
    run, cases = _run_suite(tmp_path, sample_app_argv, COLLIDING, artifacts,
                            "--vel-artifacts-mode", "0644")
    assert run.returncode == 1, run.stdout + run.stderr
    folders = {os.path.dirname(kept["vel_log"]) for kept in cases.values()}
    assert len(cases) == len(SIMILAR_IDS) and len(folders) == len(SIMILAR_IDS), folders
    for name, kept in cases.items():
        with open(kept["vel_last_failure_reason"], encoding="utf-8") as reason:
            assert "NoSuchWidget" in reason.read()
        assert _mode(kept["vel_log"]) == 0o644 and _mode(kept["vel_screenshot"]) == 0o644
        assert _mode(os.path.dirname(kept["vel_log"])) == 0o755
    assert _mode(artifacts) == 0o755


@pytest.mark.parametrize("mode", ["0666", "0620", "9", "01000"])
def test_an_artifacts_mode_that_lets_others_write_or_is_no_mode_is_a_usage_error(
        tmp_path, sample_app_argv, mode):
    run, _ = _run_suite(tmp_path, sample_app_argv, FAILING, tmp_path / "artifacts",
                        "--vel-artifacts-mode", mode)
    assert run.returncode == 4, run.stdout + run.stderr
    assert "--vel-artifacts-mode" in run.stderr
    assert not (tmp_path / "artifacts").exists()


def test_safe_names_keep_the_readable_id_and_never_collide():
    names = [_safe_name(test_id) for test_id in
             ["t.py::test[a/b]", "t.py::test[a_b]", "t.py::test[a b]", "t.py::test[a?b]",
              "t.py::" + "x" * 200 + "1", "t.py::" + "x" * 200 + "2", "???"]]
    assert len(set(names)) == len(names), names
    assert names[0].startswith("t.py_test_a_b-")
    assert all(len(name) <= 150 + 9 for name in names)


def _unsafe_folders(tmp_path):
    link_target = tmp_path / "target"
    link_target.mkdir()
    as_link = tmp_path / "as-link"
    os.symlink(link_target, as_link)
    open_to_all = tmp_path / "open"
    open_to_all.mkdir()
    open_to_all.chmod(0o777)
    rows = [(as_link, "is a symbolic link"), (open_to_all, "writable by other users")]
    if os.geteuid() == 0:
        foreign = tmp_path / "foreign"
        foreign.mkdir(mode=0o700)
        os.chown(foreign, OTHER_UID, OTHER_UID)
        rows.append((foreign, f"owned by user {OTHER_UID}"))
    return rows


def test_an_artifact_is_never_written_through_a_link_nor_into_a_folder_others_may_change(
        tmp_path):
    secret = _secret(tmp_path)
    folder = tmp_path / "mine"
    folder.mkdir(mode=0o700)
    os.symlink(secret, folder / "screenshot.png")
    _safefiles.write_artifact(str(folder / "screenshot.png"), b"png")
    assert secret.read_bytes() == SECRET
    assert (folder / "screenshot.png").read_bytes() == b"png"
    assert _mode(folder / "screenshot.png") == 0o600
    # A file planted by name (not a link) is replaced too: its owner's content is not kept.
    _safefiles.write_artifact(str(folder / "screenshot.png"), "text", 0o640)
    assert _mode(folder / "screenshot.png") == 0o640
    for unsafe, why in _unsafe_folders(tmp_path):
        with pytest.raises(_safefiles.UnsafeFolder, match=why):
            _safefiles.write_artifact(str(unsafe / "trace.html"), b"page")
        assert not os.path.lexists(os.path.join(os.path.realpath(unsafe), "trace.html"))


def test_merge_reports_copies_regular_files_only_with_their_modes(tmp_path):
    secret = _secret(tmp_path)
    report = tmp_path / "report"
    test_folder = report / "artifacts" / "test_x-0123abcd"
    test_folder.mkdir(parents=True)
    test_folder.chmod(0o700)
    (report / "junit.xml").write_text(
        "<testsuite name='s'><testcase classname='c' name='test_x'>"
        "<failure message='no'/></testcase></testsuite>")
    shot = test_folder / "screenshot.png"
    shot.write_bytes(b"\x89PNG")
    shot.chmod(0o600)
    shared = test_folder / "application.log"
    shared.write_text("log\n")
    shared.chmod(0o644)
    os.symlink(secret, test_folder / "last-failure-reason.txt")
    os.symlink(tmp_path, test_folder / "folder-link")
    os.symlink(secret, report / "planted.xml")
    os.mkfifo(test_folder / "pipe")
    merged = tmp_path / "merged"
    run = subprocess.run([os.path.join(REPOSITORY, "scripts", "merge-reports"), str(report),
                          "-o", str(merged)], capture_output=True, text=True, timeout=60)
    assert run.returncode == 1, run.stdout + run.stderr  # the test failed
    copied = merged / "artifacts" / "report" / "artifacts" / "test_x-0123abcd"
    assert sorted(os.listdir(copied)) == ["application.log", "screenshot.png"]
    assert _mode(copied / "screenshot.png") == 0o600 and _mode(copied / "application.log") == 0o644
    assert _mode(copied) == 0o700
    assert not (merged / "artifacts" / "report" / "planted.xml").exists()
    for base, _, files in os.walk(merged):
        for name in files:
            with open(os.path.join(base, name), "rb") as copy:
                assert SECRET not in copy.read(), name
    assert "last-failure-reason.txt" in run.stderr and "folder-link" in run.stderr
