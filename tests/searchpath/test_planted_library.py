"""Programs of this build started from a folder that holds a library under the name of one of
their dependencies never load it: the search paths name no current directory."""

import os
import shutil
import subprocess

import pytest

import vel
from elf_search_paths import needed

WAIT_SECONDS = 30.0
_SAMPLE_APP = os.environ.get("VEL_SAMPLE_APP", "")
_PLANTED = os.environ.get("VEL_PLANTED_LIBRARY", "")
_INJECT = os.environ.get("VEL_INJECT_LIBRARY", "")
_FEATHERPAD = shutil.which("featherpad")
_SCHEDULER = "libTaskScheduler%s.so" % ("Qt6" if os.environ.get("VEL_QT_MAJOR") == "6" else "")


def _linked(program):
    return subprocess.run(["ldd", program], capture_output=True, text=True).stdout


def _plant(folder):
    """A copy of the planted library under the name of the Boost library that this build's
    task scheduler asks for: a library whose functions are bound lazily, so its constructor
    runs if the loader takes it (one in the place of Qt or Xlib would end the program first)."""
    names = [name for name in needed(os.path.join(os.path.dirname(_INJECT), _SCHEDULER))
             if name.startswith("libboost_context.so")]
    assert names, "the task scheduler links no Boost.Context"
    for name in names:
        shutil.copyfile(_PLANTED, os.path.join(folder, name))


@pytest.fixture
def planted(tmp_path, monkeypatch):
    folder = tmp_path / "planted"
    folder.mkdir()
    marker = tmp_path / "loaded"
    monkeypatch.setenv("VEL_PLANTED_MARKER", str(marker))
    monkeypatch.chdir(folder)
    return folder, marker


def _check_not_loaded(app, marker):
    # The constructor ran at load: before the program called into the impostor and died.
    assert not marker.exists(), "loaded from the working directory:\n" + marker.read_text()
    assert app.version()["protocol"] == 1


@pytest.mark.skipif(not (_SAMPLE_APP and _PLANTED and _INJECT), reason="needs the build's paths")
def test_the_sample_application_loads_nothing_from_its_working_directory(planted):
    folder, marker = planted
    _plant(folder)
    with vel.launch([_SAMPLE_APP], timeout=WAIT_SECONDS) as app:
        _check_not_loaded(app, marker)


@pytest.mark.skipif(_FEATHERPAD is None, reason="featherpad is installed by scripts/setup")
@pytest.mark.skipif(not (_PLANTED and _INJECT), reason="needs the build's paths")
def test_an_injected_program_loads_nothing_from_its_working_directory(planted, tmp_path):
    major = os.environ.get("VEL_QT_MAJOR", "5")
    if f"libQt{major}Widgets" not in _linked(_FEATHERPAD):
        pytest.skip("featherpad is not a program of the Qt this build uses")
    if any(runtime in _linked(_INJECT) for runtime in ("libasan", "libtsan", "libubsan")):
        pytest.skip("a sanitizer build's injection library needs its runtime first")
    folder, marker = planted
    _plant(folder)
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}
    with vel.launch(["featherpad"], env=env, inject=True, timeout=WAIT_SECONDS) as app:
        _check_not_loaded(app, marker)
