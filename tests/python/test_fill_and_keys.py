"""fill and keySequence end to end: what the application shows after them."""

import pytest

import vel as vel_module
from conftest import event_log, wait_until

TEXT = "Vel füllt: über €uro 中文 — ÅÉÎ!"


@pytest.mark.parametrize("name", ["MainWindow.NameEdit", "MainWindow.NotesEdit"])
def test_fill_replaces_the_whole_text_with_non_ascii(vel, name):
    vel.fill(name, "first text")
    vel.fill(name, TEXT)
    prop = "text" if name.endswith("NameEdit") else "plainText"
    assert vel.widgetProperty(name, prop) == TEXT
    vel.fill(name, "")
    assert vel.widgetProperty(name, prop) == ""


def test_fill_of_no_field_fails_with_its_reason(vel):
    with pytest.raises(vel_module.ActionFailed, match="fill"):
        vel.fill("MainWindow.NoField", "x", wait=0)


def test_key_sequences_with_named_keys(vel):
    vel.mouseLeftClick("MainWindow.NameEdit")
    vel.keySequence("Ctrl+S")
    assert wait_until(lambda: "triggered:Save" in event_log(vel))
    vel.keySequence("Return")
    assert wait_until(lambda: "clicked:OkButton" in event_log(vel))
    vel.fill("MainWindow.NameEdit", "abc")
    vel.keySequence("Home, Shift+End, Delete")
    vel.expect("MainWindow.NameEdit").to_have_text("")
    with pytest.raises(vel_module.ActionFailed, match="names no key Qt knows"):
        vel.keySequence("Ctrl+Nope")
