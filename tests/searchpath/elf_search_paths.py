"""The loader's search paths written into ELF files: every RPATH and RUNPATH entry must be an
absolute folder or one relative to the file itself ($ORIGIN). An empty entry, or a relative one,
is read by the loader as the current directory (or a folder below it), so whoever can write
there chooses the code that runs.

Usage: elf_search_paths.py [--installed] FOLDER...
Checks every shared object and executable below the folders (object files have no search path);
with --installed every entry must be $ORIGIN-based. Prints each offending file and entry, exits 1
when there is one or when no ELF file was found at all.
"""

import os
import struct
import sys

_MAGIC = b"\x7fELF"
_ET_EXEC, _ET_DYN = 2, 3
_SHT_DYNAMIC = 6
_DT_NULL, _DT_NEEDED, _DT_RPATH, _DT_RUNPATH = 0, 1, 15, 29
_TAG_NAMES = {_DT_RPATH: "RPATH", _DT_RUNPATH: "RUNPATH"}


def dynamic_strings(path):
    """[(tag, text)] for the DT_NEEDED, DT_RPATH and DT_RUNPATH entries of an ELF shared object
    or executable; None for anything else (not ELF, an object file, no dynamic section)."""
    with open(path, "rb") as elf:
        head = elf.read(64)
        if len(head) < 52 or head[:4] != _MAGIC:
            return None
        wide = head[4] == 2
        order = "<" if head[5] == 1 else ">"
        (kind,) = struct.unpack_from(order + "H", head, 16)
        if kind not in (_ET_EXEC, _ET_DYN):
            return None
        if wide:
            shoff, = struct.unpack_from(order + "Q", head, 0x28)
            shentsize, shnum = struct.unpack_from(order + "HH", head, 0x3A)
            section = order + "IIQQQQIIQQ"
            entry = order + "qQ"
        else:
            shoff, = struct.unpack_from(order + "I", head, 0x20)
            shentsize, shnum = struct.unpack_from(order + "HH", head, 0x2E)
            section = order + "IIIIIIIIII"
            entry = order + "iI"
        elf.seek(shoff)
        table = elf.read(shentsize * shnum)
        sections = [struct.unpack_from(section, table, i * shentsize) for i in range(shnum)]
        found = []
        for _, sh_type, _, _, offset, size, link, _, _, _ in sections:
            if sh_type != _SHT_DYNAMIC or link >= len(sections):
                continue
            strings_offset, strings_size = sections[link][4], sections[link][5]
            elf.seek(strings_offset)
            strings = elf.read(strings_size)
            elf.seek(offset)
            data = elf.read(size)
            step = struct.calcsize(entry)
            for start in range(0, len(data) - step + 1, step):
                tag, value = struct.unpack_from(entry, data, start)
                if tag == _DT_NULL:
                    break
                if tag in (_DT_NEEDED, _DT_RPATH, _DT_RUNPATH):
                    end = strings.index(b"\0", value)
                    found.append((tag, strings[value:end].decode("utf-8", "replace")))
        return found


def needed(path):
    """The library names a file asks the loader for (DT_NEEDED)."""
    return [text for tag, text in dynamic_strings(path) or [] if tag == _DT_NEEDED]


def _origin_based(entry):
    return entry in ("$ORIGIN", "${ORIGIN}") or entry.startswith(("$ORIGIN/", "${ORIGIN}/"))


def faults(path, installed=False):
    """'RUNPATH entry '' ...' for every entry of `path` that is not sound."""
    found = []
    for tag, text in dynamic_strings(path) or []:
        if tag not in _TAG_NAMES:
            continue
        for entry in text.split(":"):
            sound = _origin_based(entry) if installed else (
                entry.startswith("/") or _origin_based(entry))
            if not sound:
                found.append(f"{_TAG_NAMES[tag]} entry {entry!r} in [{text}]")
    return found


def elf_files(folders):
    for folder in folders:
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                if os.path.isfile(path) and not os.path.islink(path) \
                        and dynamic_strings(path) is not None:
                    yield path


def main(argv):
    installed = "--installed" in argv
    folders = [arg for arg in argv if arg != "--installed"]
    if not folders:
        print(__doc__, file=sys.stderr)
        return 2
    checked = 0
    bad = 0
    for path in elf_files(folders):
        checked += 1
        for fault in faults(path, installed):
            print(f"{path}: {fault}")
            bad += 1
    print(f"{checked} ELF files checked, {bad} unsound search path entries")
    return 1 if bad or not checked else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
