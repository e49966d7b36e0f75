"""Writing the files a test keeps so that nobody else decides where they land or who reads them.

Another local user may make the artifacts folder first (a shared temporary folder), or plant a
link where an artifact will be. So a file is never opened by its final name: it is written into
a fresh temporary file of the same folder (O_CREAT|O_EXCL|O_NOFOLLOW), given its mode, and
renamed over the name (a rename replaces a link, it never follows it). The folder is opened once
without following a link and checked on that descriptor; everything after goes through it.
"""

import errno
import os
import secrets
import stat

# Kept files are the tester's alone unless --vel-artifacts-mode says otherwise.
FILE_MODE = 0o600
FOLDER_MODE = 0o700
# Tries at a fresh temporary name before giving up (each is 64 random bits).
_TEMPORARY_TRIES = 16


class UnsafeFolder(OSError):
    """A folder that another user could change (or a link): nothing is written into it."""


def folder_mode_for(file_mode):
    """The mode of a folder of files of `file_mode`: whoever may read them may also list and
    enter it."""
    return 0o700 | file_mode | ((file_mode & 0o044) >> 2)


def folder_refusal(status, owners=None):
    """Why a folder (its stat) is not safe to write into, or None. `owners`: the users it may
    belong to (default: the effective user only)."""
    owners = (os.geteuid(),) if owners is None else owners
    if stat.S_ISLNK(status.st_mode):
        return "is a symbolic link"
    if not stat.S_ISDIR(status.st_mode):
        return "is not a folder"
    if status.st_uid not in owners:
        return f"is owned by user {status.st_uid}, not by user {os.geteuid()}"
    mode = stat.S_IMODE(status.st_mode)
    if mode & 0o022 and not mode & stat.S_ISVTX:
        return f"is writable by other users (mode {mode:04o}) without the sticky bit"
    return None


def open_folder(path, owners=None):
    """A descriptor of the folder `path` (not a link), checked as folder_refusal does; raises
    UnsafeFolder naming the reason."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError as error:
        if error.errno in (errno.ELOOP, errno.ENOTDIR):
            why = "is a symbolic link" if os.path.islink(path) else "is not a folder"
            raise UnsafeFolder(errno.EPERM, f"the folder {path} {why}", path) from None
        raise
    refusal = folder_refusal(os.fstat(descriptor), owners)
    if refusal:
        os.close(descriptor)
        raise UnsafeFolder(errno.EPERM, f"the folder {path} {refusal}", path)
    return descriptor


def make_folder(path, mode=FOLDER_MODE):
    """The folder `path`, made with `mode` if missing (its parents as the umask gives), else
    checked: ours, not a link, not writable by others. Raises UnsafeFolder otherwise."""
    parent = os.path.dirname(os.path.abspath(path))
    os.makedirs(parent, exist_ok=True)
    try:
        os.mkdir(path, mode)
        made = True
    except FileExistsError:
        made = False
    descriptor = open_folder(path)
    try:
        if made:
            os.fchmod(descriptor, mode)  # the umask does not narrow a mode asked for
    finally:
        os.close(descriptor)
    return path


def _temporary(folder_fd, name, mode):
    for _ in range(_TEMPORARY_TRIES):
        temporary = f".{name}.{secrets.token_hex(8)}.tmp"
        try:
            return temporary, os.open(
                temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                0o600 if mode is not None else 0o666, dir_fd=folder_fd)
        except FileExistsError:
            continue
    raise FileExistsError(errno.EEXIST, "no fresh temporary name", name)


def _write_into(folder_fd, name, data, mode):
    temporary, descriptor = _temporary(folder_fd, name, mode)
    try:
        try:
            if mode is not None:
                os.fchmod(descriptor, mode)
            view = memoryview(data)
            while view:
                view = view[os.write(descriptor, view):]
        finally:
            os.close(descriptor)
        os.replace(temporary, name, src_dir_fd=folder_fd, dst_dir_fd=folder_fd)
    except BaseException:
        try:
            os.unlink(temporary, dir_fd=folder_fd)
        except OSError:
            pass
        raise


def _encoded(data):
    return data.encode("utf-8") if isinstance(data, str) else bytes(data)


def write_artifact(path, data, mode=FILE_MODE):
    """Writes `data` (bytes, or text as UTF-8) as the file `path` with `mode`, in a folder that
    is ours and that nobody else may write; a link or file at `path` is replaced, never followed.
    Returns `path`."""
    folder, name = os.path.split(os.path.abspath(path))
    folder_fd = open_folder(folder)
    try:
        _write_into(folder_fd, name, _encoded(data), mode)
    finally:
        os.close(folder_fd)
    return path


def write_file(path, data):
    """Writes `data` as `path` where the tester says (an approved image, a page asked for on the
    command line): the folder as given, the mode as the umask gives, and never through a link
    at `path` itself."""
    folder, name = os.path.split(os.path.abspath(path))
    folder_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        _write_into(folder_fd, name, _encoded(data), None)
    finally:
        os.close(folder_fd)
    return path


def create_exclusive(path, mode=FILE_MODE):
    """A new file `path` opened for writing (a binary file object), which must not exist yet:
    for a file another program writes into (a log on its standard output)."""
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW
                         | os.O_CLOEXEC, mode)
    os.fchmod(descriptor, mode)
    return os.fdopen(descriptor, "wb")


def _umask_mode():
    mask = os.umask(0o077)
    os.umask(mask)
    return 0o666 & ~mask


def place(source, destination, mode=FILE_MODE):
    """Moves the regular file `source` (made by another program in a private folder of ours)
    to `destination`, replacing a link there, never following one. With `mode` (an artifact)
    the destination's folder is checked as for write_artifact; with None it is the tester's
    choice and the file gets the umask's mode."""
    descriptor = os.open(source, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC)
    try:
        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            raise OSError(errno.EINVAL, "not a regular file", source)
        os.fchmod(descriptor, _umask_mode() if mode is None else mode)
    finally:
        os.close(descriptor)
    folder, name = os.path.split(os.path.abspath(destination))
    folder_fd = (open_folder(folder) if mode is not None
                 else os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC))
    try:
        os.rename(source, name, dst_dir_fd=folder_fd)
    finally:
        os.close(folder_fd)
    return destination

