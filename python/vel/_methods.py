"""The methods the automation server answers, by family, as (family, name, parameters,
description), read from the server's own description (_api.py). Overloads of one name share
an entry.

DEVICE_METHODS holds the devices' operations (`client.keyboard.press(...)`,
`client.mouse.move(...)`) as (protocol name, attribute, parameters, description).
"""

from ._api import METHODS as _DESCRIBED

_DEVICES = {"Vel_KeyboardDevice": "keyboard", "Vel_MouseDevice": "mouse"}


def _parameters(entries):
    if len(entries) > 1:
        return "*args"
    return ", ".join(p["name"] + (f"={p['default']!r}" if "default" in p else "")
                     for p in entries[0]["parameters"])


def _entries():
    names = {}
    for entry in _DESCRIBED:
        names.setdefault(entry["name"], []).append(entry)
    return names


METHODS = []
DEVICE_METHODS = {"keyboard": [], "mouse": []}
for _name, _overloads in sorted(_entries().items()):
    _summary = " ".join(entry["summary"] for entry in _overloads)
    if "." in _name:
        _prefix, _, _attribute = _name.partition(".")
        DEVICE_METHODS[_DEVICES[_prefix]].append((_name, _attribute, _parameters(_overloads),
                                                  _summary))
    else:
        METHODS.append((_overloads[0]["family"], _name, _parameters(_overloads), _summary))
