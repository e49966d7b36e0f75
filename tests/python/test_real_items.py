"""Items as real programs make them, on the sample application's items window, over the socket:
an empty or missing cell reads as "", fill compares what was typed with what a spin box reads
(not with its prefix and suffix), and a context menu's item is chosen by its path of item texts
through the sub-menus, in the menu that the right click opened."""

import pytest

from conftest import event_log, wait_until
from items_support import items_app  # noqa: F401 (a fixture)
from vel import ActionFailed

WINDOW = "ItemsWindow"
ENTRY = f"{WINDOW}.EntryTree.#0,1"  # the MyBank row's Title cell


def open_menus(app):
    """How many menus are shown now."""
    return app.widgetCount("QMenu{visible=true}", strict=False) or 0


@pytest.mark.parametrize("name, text", [
    ("EmptyCells.#0,0", "full"),
    ("EmptyCells.#0,1", ""),   # an item with the empty text
    ("EmptyCells.#1,0", ""),   # a cell of the model with no item behind it
    ("PercentEdit", "a%2Fb%3Fc"),
    ("PercentLabel", "%1 of %2 files"),
])
def test_texts_read_as_they_are_empty_ones_as_the_empty_text(items_app, name, text):
    assert items_app.widgetProperty(f"{WINDOW}.{name}", "text") == text
    assert items_app.last_reason == ""


def test_no_value_is_left_for_what_is_not_there(items_app):
    for name, property_name, part in [
            (f"{WINDOW}.EmptyCells.#7,0", "text", "#7,0"),
            (f"{WINDOW}.PercentEdit", "noSuchProperty", "has no property"),
    ]:
        assert items_app.widgetProperty(name, property_name, strict=False) is None
        assert part in items_app.last_reason
    with pytest.raises(ActionFailed):
        items_app.widgetProperty(f"{WINDOW}.EmptyCells.#7,0", "text")


def test_a_line_edit_emptied_by_fill_reads_the_empty_text(items_app):
    assert items_app.fill(f"{WINDOW}.PercentEdit", "") is True
    assert items_app.widgetProperty(f"{WINDOW}.PercentEdit", "text") == ""


@pytest.mark.parametrize("name, typed, value, shown", [
    ("RateSpin", "50", 50, "50 KiB/s"),
    ("RateSpin", "1234", 1234, "1234 KiB/s"),
    ("PriceSpin", "12.5", 12.5, "$ 12.5"),
    ("PriceSpin", "7", 7, "$ 7"),
])
def test_fill_takes_what_a_spin_box_reads_of_what_was_typed(items_app, name, typed, value, shown):
    target = f"{WINDOW}.{name}"
    assert items_app.fill(target, typed) is True
    assert items_app.widgetProperty(target, "value") == value
    assert items_app.widgetProperty(target, "text").startswith(shown)


def test_fill_names_what_was_typed_and_what_the_spin_box_reads(items_app):
    # Two decimals: the third is refused as it is typed.
    with pytest.raises(ActionFailed) as caught:
        items_app.fill(f"{WINDOW}.PriceSpin", "12.555")
    reason = caught.value.reason
    assert 'the field reads "12.55" (it shows "$ 12.55")' in reason, reason
    assert 'not the typed "12.555"' in reason, reason


@pytest.mark.parametrize("item, triggered", [
    ("Copy Username", "Copy Username"),
    ("Copy Password", "Copy Password"),
    ("Open With.Editor", "Editor"),
    ("Open With.Viewer", "Viewer"),
])
def test_a_context_menu_item_is_chosen_by_its_path(items_app, item, triggered):
    assert items_app.contextMenuSelect(ENTRY, item) is True
    expected = ["contextMenu:EntryTree", f"triggered:{triggered}"]
    assert wait_until(lambda: event_log(items_app) == expected), event_log(items_app)
    assert wait_until(lambda: open_menus(items_app) == 0)


@pytest.mark.parametrize("item, reason", [
    ("Open With.Nothing",
     'the sub-menu "Open With" holds no item "Nothing" (it holds: Editor, Viewer)'),
    ("Copy Username.Editor",
     'item "Copy Username" of the menu it opened opens no sub-menu, so it holds no item "Editor"'),
    ("Editor", 'the menu it opened holds no item "Editor" (it holds: Copy Username, '
               'Copy Password, Open With)'),
])
def test_a_path_the_menu_lacks_fails_and_closes_what_it_opened(items_app, item, reason):
    with pytest.raises(ActionFailed) as caught:
        items_app.contextMenuSelect(ENTRY, item)
    assert reason in caught.value.reason, caught.value.reason
    assert wait_until(lambda: open_menus(items_app) == 0)
    assert event_log(items_app) == ["contextMenu:EntryTree"]
    # Nothing is left open that would take the next choice.
    assert items_app.contextMenuSelect(ENTRY, "Open With.Editor") is True
    assert wait_until(lambda: event_log(items_app)[-1:] == ["triggered:Editor"])
