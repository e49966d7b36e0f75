"""Items of views in unmodified programs, named by their texts from Python: a PDF viewer's
outline tree opened and read, its settings dialog's tabs, shortcut table and combo boxes, and an
editor's session list, where a press dragged over its items selects them for removal. Each step
is checked by what the program shows or saves."""

import contextlib
import os
import shutil

import pytest

import vel
from vel.launch import _injection_library

from conftest import wait_until
from test_injection import _instrumented, _links_the_built_qt
from test_unnamed_program import _write_pdf

_LIBRARY = _injection_library(dict(os.environ))
pytestmark = [
    pytest.mark.skipif(not _LIBRARY, reason="no injection library built"),
    pytest.mark.skipif(bool(_LIBRARY) and _instrumented(_LIBRARY),
                       reason="a sanitizer build's injection library needs its runtime first"),
]

WAIT_MS = 10000
# The PDF viewer's settings dialog, by its title.
SETTINGS = "QDialog{windowTitle~='Settings'}"


def _needs(program):
    """Skip marks for a test of `program`: installed, and of the Qt this build uses."""
    path = shutil.which(program)
    marks = [pytest.mark.skipif(path is None, reason=f"{program} is installed by scripts/setup"),
             pytest.mark.skipif(path is not None and not _links_the_built_qt(path),
                                reason=f"{program} is not a program of the Qt this build uses")]

    def mark(test):
        for each in marks:
            test = each(test)
        return test
    return mark


def _fresh_home(tmp_path):
    """The environment of a program that starts with no settings and writes them under tmp_path."""
    config = tmp_path / "home" / ".config"
    config.mkdir(parents=True)
    return {"HOME": str(config.parent), "XDG_CONFIG_HOME": str(config)}, config


def _lines(path):
    """The lines of a settings file, none while it is not written yet."""
    return path.read_text(errors="replace").splitlines() if path.is_file() else []


def _first_texts(rows):
    return [row[0] for row in rows["rows"]]


def _open_settings(app):
    """The viewer's settings dialog, opened from its menu; its tab widget's name."""
    assert app.menuBarSelect("QMainWindow[0]", "Edit.Settings")
    assert app.waitForWidget(SETTINGS, WAIT_MS)
    return SETTINGS + ".QTabWidget[0]"


@contextlib.contextmanager
def _viewer(tmp_path, document_name, pages, outline=()):
    """The PDF viewer on a document of `pages` pages (with `outline`, as _write_pdf takes it),
    with no settings of its own, its main window active; the application and the folder its
    settings are written to."""
    env, config = _fresh_home(tmp_path)
    document = tmp_path / (document_name + ".pdf")
    _write_pdf(document, pages, outline=outline)
    with vel.launch(["qpdfview", str(document)], env=env, inject=True) as app:
        assert app.activateWindow(document_name + " - qpdfview", 5000)
        yield app, config


def _choose_tab(app, tabs, text):
    assert app.mouseLeftClick(tabs + "." + text)
    vel.expect(app, tabs + "." + text).to_have_property("current", True)


@_needs("qpdfview")
def test_a_pdf_outline_node_is_opened_by_its_text_and_its_children_read(tmp_path):
    outline = [("Introduction", 0, []),
               ("Chapter One", 1, [("First section", 1, []),
                                   ("Second section", 2, [("Deep dive", 2, [])])]),
               ("Appendix", 3, [])]
    with _viewer(tmp_path, "book", 4, outline) as (app, _):
        assert app.menuBarSelect("QMainWindow[0]", "View.Docks.Outline")
        outline = "outlineDock.qpdfview::TreeView[0]"
        assert app.waitForWidget(outline, WAIT_MS)
        # The viewer's own tree of the document's outline: each entry with its page.
        assert app.itemTexts(outline)["rows"] == [
            ["Introduction", "1"], ["Chapter One", "2"], ["Appendix", "4"]]
        chapter = outline + ".Chapter One"
        assert app.widgetProperty(chapter, "expanded") is False
        assert app.openTreeNode(outline, "Chapter One")
        vel.expect(app, chapter).to_have_property("expanded", True)
        assert app.itemTexts(chapter)["rows"] == [["First section", "2"], ["Second section", "3"]]
        section = chapter + ".Second section"
        assert app.openTreeNode(outline, "Chapter One.Second section")
        vel.expect(app, section).to_have_property("expanded", True)
        assert app.itemTexts(section)["rows"] == [["Deep dive", "3"]]
        # A click on an opened node's child takes the document to its page.
        spin = "qpdfview::MappingSpinBox[0]"
        vel.expect(app, spin).to_have_text("1 / 4")
        assert app.mouseLeftClick(section + ".Deep dive")
        vel.expect(app, spin).to_have_text("3 / 4")
        assert app.widgetProperty(section + ".Deep dive", "selected") is True
        assert app.widgetProperty(outline + ".Appendix", "selected") is False


@_needs("qpdfview")
def test_a_settings_tab_is_chosen_and_a_shortcut_cell_read_and_edited(tmp_path):
    with _viewer(tmp_path, "sample", 1) as (app, config):
        tabs = _open_settings(app)
        assert _first_texts(app.itemTexts(tabs)) == [
            "Behavior", "Graphics", "Interface", "Shortcuts", "Modifiers"]
        assert app.widgetProperty(tabs + ".Behavior", "current") is True

        # A tab by its text: it becomes current and its page, the shortcut table, is shown.
        _choose_tab(app, tabs, "Shortcuts")
        assert app.widgetProperty(tabs + ".Behavior", "current") is False
        table = SETTINGS + ".QTableView[0]"
        assert app.waitForWidget(table, WAIT_MS)

        # A cell by its row's text and its column's header, and the same cell by position.
        cell = table + ".Next page.Key sequence"
        assert app.widgetProperty(cell, "text") == "Space"
        row, column = app.widgetProperty(cell, "row"), app.widgetProperty(cell, "column")
        assert column == 1
        assert app.widgetProperty(table + ".#%d,%d" % (row, column), "text") == "Space"
        assert app.widgetProperty(table + ".#%d,0" % row, "text") == "Next page"
        assert app.itemTexts(table)["rows"][row] == ["Next page", "Space"]

        # Edited in place: the table's editor opens on the cell, and the table shows the new key.
        assert app.mouseLeftDoubleClick(cell)
        editor = table + ".QLineEdit[0]"
        vel.expect(app, editor).to_have_property("focus", True)
        assert app.fill(editor, "Ctrl+Shift+N")
        assert app.keyPressAndRelease("Key_Return")
        vel.expect(app, cell).to_have_text("Ctrl+Shift+N")
        assert app.mouseLeftClick(SETTINGS + ".'OK'")
        assert app.waitForWidgetGone(SETTINGS, WAIT_MS)
    # The viewer saves the shortcut (a moment after the dialog closes).
    shortcuts = config / "qpdfview" / "shortcuts.conf"
    assert wait_until(lambda: "nextPage=Ctrl+Shift+N" in _lines(shortcuts)), _lines(shortcuts)


@_needs("qpdfview")
def test_combo_entries_are_chosen_by_text_and_the_viewer_applies_them(tmp_path):
    with _viewer(tmp_path, "sample", 1) as (app, config):
        tabs = _open_settings(app)
        _choose_tab(app, tabs, "Interface")
        position = SETTINGS + ".QComboBox{label='Tab position'}"
        assert app.itemTexts(position)["rows"] == [["Top"], ["Bottom"], ["Left"], ["Right"]]
        assert app.widgetProperty(position, "currentText") == "Top"
        assert app.mouseLeftClick(position + ".Bottom")
        vel.expect(app, position).to_have_property("currentText", "Bottom")
        assert app.widgetProperty(position + ".Bottom", "current") is True

        # An editable box, whose text field does not open its list: an entry far down the list.
        _choose_tab(app, tabs, "Graphics")
        paper = SETTINGS + ".QComboBox{label='Paper color'}"
        assert app.widgetProperty(paper, "editable") is True
        assert app.widgetProperty(paper, "currentText") == "#ffffff"
        assert app.mouseLeftClick(paper + ".navy")
        vel.expect(app, paper).to_have_property("currentText", "navy")

        assert app.mouseLeftClick(SETTINGS + ".'OK'")
        assert app.waitForWidgetGone(SETTINGS, WAIT_MS)
        # The viewer applies both: its document tabs go to the bottom (QTabWidget::South) ...
        vel.expect(app, "qpdfview::TabWidget[0]").to_have_property("tabPosition", 1)
        # ... and its settings show the paper colour back as the colour chosen.
        tabs = _open_settings(app)
        _choose_tab(app, tabs, "Graphics")
        vel.expect(app, paper).to_have_property("currentText", "#000080")
        assert app.mouseLeftClick(SETTINGS + ".'Cancel'")
    settings = config / "qpdfview" / "qpdfview.conf"
    assert wait_until(lambda: "tabPosition=1" in _lines(settings)), _lines(settings)


def _saved_sessions(config):
    """The names in the [sessions] group of the editor's settings file."""
    names, inside = [], False
    for line in _lines(config / "featherpad" / "fp.conf"):
        if line.startswith("["):
            inside = line == "[sessions]"
        elif inside and "=" in line:
            names.append(line.split("=", 1)[0])
    return names


@_needs("featherpad")
def test_sessions_selected_by_a_press_dragged_over_them_are_removed_together(tmp_path):
    env, config = _fresh_home(tmp_path)
    files = []
    for stem in ("alpha", "beta"):
        files.append(tmp_path / (stem + ".txt"))
        files[-1].write_text("the text of %s\n" % stem)
    with vel.launch(["featherpad"] + [str(path) for path in files], env=env, inject=True) as app:
        assert app.activateWindow("FPwin", 5000)
        assert app.mouseLeftClick("'Save/Restore Session'")
        sessions = "sessionDialog.listWidget"
        assert app.waitForWidget(sessions, WAIT_MS)
        for name in ("one", "two", "three", "four"):
            assert app.fill("sessionDialog.lineEdit", name)
            assert app.mouseLeftClick("sessionDialog.saveBtn")
            assert app.waitForWidget(sessions + "." + name, WAIT_MS)
        # The dialog lists the sessions sorted.
        assert _first_texts(app.itemTexts(sessions)) == ["four", "one", "three", "two"]

        # Pressed on the first and released on the third, the list's extended selection spans
        # the three.
        app.dragAndDrop(sessions + ".four", sessions + ".three")
        assert app.lastFailureReason() == ""
        for name, selected in (("four", True), ("one", True), ("three", True), ("two", False)):
            assert app.waitForProperty(sessions + "." + name, "selected", selected, WAIT_MS), name
        assert app.widgetProperty(sessions + ".three", "current") is True

        # What the selection means to the editor: Remove takes exactly those, once confirmed.
        assert app.mouseLeftClick("sessionDialog.removeBtn")
        assert app.waitForPropertyMatch("sessionDialog.promptLabel", "text",
                                        "remove the selected sessions", WAIT_MS)
        assert app.mouseLeftClick("sessionDialog.confirmBtn")
        assert app.waitForWidgetGone(sessions + ".one", WAIT_MS)
        assert app.itemTexts(sessions)["rows"] == [["two"]]
        assert wait_until(lambda: _saved_sessions(config) == ["two"]), _saved_sessions(config)
