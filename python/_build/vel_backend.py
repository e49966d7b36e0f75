"""The package's build backend: writes the wheel straight from the source files with the
standard library, so `pip install ./python` needs no package index (nothing to fetch for the
build) and writes nothing into the source folder (no build/ or egg-info beside the sources).

The hooks are the ones pip calls for a pyproject build; an editable install is a wheel holding
one .pth line that puts this folder's parent on the path."""

import base64
import hashlib
import io
import os
import re
import tarfile
import time
import zipfile

# The package's folder, beside this backend's folder.
_SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
_PACKAGE = "vel"
# What goes into the wheel from the package folder.
_SHIPPED_SUFFIXES = (".py", ".pyi")
# Zip entries get one fixed time, so two builds of the same sources are the same bytes.
_ZIP_TIME = (2020, 1, 1, 0, 0, 0)
# A wheel's tag for a pure-Python package that runs on any Python 3.
_TAG = "py3-none-any"


def _project():
    """name, version, summary and requires-python from pyproject.toml's [project] table."""
    with open(os.path.join(_SOURCE, "pyproject.toml"), "rb") as file:
        text = file.read().decode("utf-8")
    try:
        import tomllib
        project = tomllib.loads(text)["project"]
    except ImportError:  # Python before 3.11: the simple "key = value" lines of [project]
        section = re.search(r"^\[project\]\s*$(.*?)(?=^\[|\Z)", text, re.M | re.S).group(1)
        project = dict(re.findall(r'^([A-Za-z-]+)\s*=\s*"([^"]*)"\s*$', section, re.M))
    return {key: project.get(key, "") for key in
            ("name", "version", "description", "requires-python")}


def _dist_info(project):
    return "%s-%s.dist-info" % (project["name"], project["version"])


def _metadata(project):
    lines = ["Metadata-Version: 2.1", "Name: " + project["name"],
             "Version: " + project["version"]]
    if project["description"]:
        lines.append("Summary: " + project["description"])
    if project["requires-python"]:
        lines.append("Requires-Python: " + project["requires-python"])
    return ("\n".join(lines) + "\n").encode("utf-8")


def _wheel_file():
    return ("Wheel-Version: 1.0\nGenerator: vel_backend\nRoot-Is-Purelib: true\nTag: %s\n"
            % _TAG).encode("utf-8")


def _package_files():
    """(path in the wheel, bytes) of every shipped file of the package, in a fixed order."""
    folder = os.path.join(_SOURCE, _PACKAGE)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.endswith(_SHIPPED_SUFFIXES):
            with open(path, "rb") as file:
                yield "%s/%s" % (_PACKAGE, name), file.read()


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (path, digest, len(data))


def _write_wheel(wheel_directory, entries):
    project = _project()
    info = _dist_info(project)
    entries = list(entries) + [("%s/METADATA" % info, _metadata(project)),
                               ("%s/WHEEL" % info, _wheel_file())]
    record_path = "%s/RECORD" % info
    record = "\n".join([_record_line(p, d) for p, d in entries] + [record_path + ",,"]) + "\n"
    entries.append((record_path, record.encode("utf-8")))
    name = "%s-%s-%s.whl" % (project["name"], project["version"], _TAG)
    with zipfile.ZipFile(os.path.join(wheel_directory, name), "w", zipfile.ZIP_DEFLATED) as zf:
        for path, data in entries:
            entry = zipfile.ZipInfo(path, _ZIP_TIME)
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(entry, data)
    return name


# ---- PEP 517 / PEP 660 hooks ----------------------------------------------------------------

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    project = _project()
    info = os.path.join(metadata_directory, _dist_info(project))
    os.makedirs(info, exist_ok=True)
    with open(os.path.join(info, "METADATA"), "wb") as file:
        file.write(_metadata(project))
    with open(os.path.join(info, "WHEEL"), "wb") as file:
        file.write(_wheel_file())
    return _dist_info(project)


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _write_wheel(wheel_directory, _package_files())


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    line = (_SOURCE + "\n").encode("utf-8")
    return _write_wheel(wheel_directory, [("__editable__.%s.pth" % project["name"], line)])


def build_sdist(sdist_directory, config_settings=None):
    project = _project()
    base = "%s-%s" % (project["name"], project["version"])
    name = base + ".tar.gz"
    files = [("pyproject.toml", os.path.join(_SOURCE, "pyproject.toml")),
             ("_build/vel_backend.py", os.path.abspath(__file__))]
    files += [(p, os.path.join(_SOURCE, p)) for p, _ in _package_files()]
    with tarfile.open(os.path.join(sdist_directory, name), "w:gz") as tar:
        for path, source in files:
            with open(source, "rb") as file:
                data = file.read()
            entry = tarfile.TarInfo("%s/%s" % (base, path))
            entry.size = len(data)
            entry.mode = 0o644
            entry.mtime = int(time.mktime(_ZIP_TIME + (0, 0, -1)))
            tar.addfile(entry, io.BytesIO(data))
        entry = tarfile.TarInfo("%s/PKG-INFO" % base)
        metadata = _metadata(project)
        entry.size = len(metadata)
        entry.mode = 0o644
        tar.addfile(entry, io.BytesIO(metadata))
    return name
