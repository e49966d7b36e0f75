"""The README's pip line: into a fresh virtual environment with no package index reachable, the
package installs (and installs editable), works from there, and its source folder is left as it
was: the build writes its wheel in pip's own folders."""

import os
import shutil
import subprocess
import sys

import pytest

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..", "python")
# Creating the environment and installing takes a few seconds; this bounds a hang.
STEP_SECONDS = 120


def _files(folder):
    listing = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            listing[os.path.relpath(path, folder)] = os.stat(path).st_mtime_ns
    return listing


def _run(argv, **kwargs):
    env = dict(os.environ, PIP_NO_INDEX="1", PIP_CONFIG_FILE=os.devnull,
               PIP_DISABLE_PIP_VERSION_CHECK="1")
    env.pop("PYTHONPATH", None)  # the environment must find the installed copy, not ours
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=STEP_SECONDS,
                          **kwargs)


@pytest.fixture
def venv(tmp_path):
    if subprocess.run([sys.executable, "-c", "import ensurepip"]).returncode != 0:
        pytest.skip("python3-venv is installed by scripts/setup")
    folder = tmp_path / "venv"
    made = _run([sys.executable, "-m", "venv", str(folder)])
    assert made.returncode == 0, made.stderr
    return folder


@pytest.mark.parametrize("editable", [False, True])
def test_pip_installs_offline_and_writes_nothing_into_the_sources(tmp_path, venv, editable):
    sources = tmp_path / "python"
    shutil.copytree(SOURCE, sources, ignore=shutil.ignore_patterns("__pycache__"))
    before = _files(sources)
    pip = [str(venv / "bin" / "pip"), "install", "--no-index"]
    installed = _run(pip + (["-e", str(sources)] if editable else [str(sources)]))
    assert installed.returncode == 0, installed.stdout + installed.stderr
    assert _files(sources) == before
    probe = ("import inspect, os, vel; "
             "print(os.path.dirname(vel.__file__)); "
             "print(inspect.signature(vel.Client.keyType)); "
             "print(os.path.exists(os.path.join(os.path.dirname(vel.__file__), 'client.pyi')))")
    ran = _run([str(venv / "bin" / "python"), "-c", probe], cwd=str(tmp_path))
    assert ran.returncode == 0, ran.stderr
    folder, signature, stub = ran.stdout.split("\n")[:3]
    expected = sources / "vel" if editable else venv
    assert folder.startswith(str(expected)), folder
    assert signature.startswith("(self, text, keypad=False"), signature
    assert stub == "True"
