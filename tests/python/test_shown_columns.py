"""Rows named by their first shown column, over the socket, on the items window: a table whose
key column 0 is hidden, one whose sections were moved, and a tree view drawn as a table over a
flat model with its column 0 hidden. Each click must land on the shown cell the name reads (the
window logs the cell it got); `#row,column` keeps the model's columns."""

import pytest

from conftest import event_log, wait_until
from items_support import items_app  # noqa: F401  (a fixture)

WINDOW = "ItemsWindow"


def logged(app, event):
    return wait_until(lambda: event in event_log(app))


@pytest.mark.parametrize("name, event", [
    ("HiddenFirstTable.{text='beta.txt'}", "clicked:HiddenFirstTable:beta.txt"),
    ("HiddenFirstTable.Banking", "clicked:HiddenFirstTable:Banking"),
    ("MovedTable.First title", "clicked:MovedTable:First title"),
    ("EntryTree.MyBank", "clicked:EntryTree:MyBank"),
    ("EntryTree.Mailbox.Username", "clicked:EntryTree:bob"),
    # Positions are the model's columns: column 2 of the key-first table is its Size.
    ("HiddenFirstTable.#2,2", "clicked:HiddenFirstTable:30"),
    ("MovedTable.#1,0", "clicked:MovedTable:k2"),
])
def test_a_click_on_a_row_lands_on_the_cell_its_name_reads(items_app, name, event):
    assert items_app.mouseLeftClick(f"{WINDOW}.{name}") is True
    assert logged(items_app, event), event_log(items_app)


@pytest.mark.parametrize("name, text", [
    ("EntryTree.MyBank.Username", "alice"),
    ("EntryTree.MyBank.Title", "MyBank"),
    ("EntryTree.#0,0", "Banking"),  # the hidden Group, by its model column
    ("MovedTable.Second title.Key", "k2"),
    ("MovedTable.#0,1", "First title"),
    ("HiddenFirstTable.#1,0", "2"),
])
def test_texts_are_read_by_shown_columns_and_positions_by_model_columns(items_app, name, text):
    assert items_app.widgetProperty(f"{WINDOW}.{name}", "text") == text


@pytest.mark.parametrize("name", [
    "EntryTree.Banking",          # the hidden Group column names no row
    "HiddenFirstTable.2",         # nor does the hidden Id
    "EntryTree.MyBank.Group",     # a hidden column's header names no cell
])
def test_a_hidden_column_names_nothing(items_app, name):
    assert items_app.widgetCount(f"{WINDOW}.{name}", strict=False) == 0


@pytest.mark.parametrize("name, at_point", [
    ("EntryTree.MyBank", "EntryTree.MyBank"),
    ("EntryTree.Mailbox.Username", "EntryTree.Mailbox.Username"),
    # A table's point is on a cell, named below its row by its header.
    ("MovedTable.First title", "MovedTable.First title.Title"),
])
def test_the_inspector_names_a_row_at_its_point_by_its_shown_column(items_app, name, at_point):
    point = items_app.find(f"{WINDOW}.{name}")
    named = items_app.nameAt(point["x"], point["y"])
    assert named.endswith(at_point), named
    # The name leads back to the same point.
    assert items_app.find(named) == point
