"""An unmodified program that names almost nothing (Debian's PDF viewer), driven through the
injection library with selector names only: its unnamed menu bar through its main window, its
page spin box and search field by class, settings by their form labels, windows by title."""

import shutil

import pytest

import vel
from vel.launch import _injection_library

from test_injection import _instrumented, _links_the_built_qt

_VIEWER = shutil.which("qpdfview")
_LIBRARY = _injection_library(dict(__import__("os").environ))
pytestmark = [
    pytest.mark.skipif(_VIEWER is None, reason="qpdfview is installed by scripts/setup"),
    pytest.mark.skipif(_VIEWER is not None and not _links_the_built_qt(_VIEWER),
                       reason="qpdfview is not a program of the Qt this build uses"),
    pytest.mark.skipif(not _LIBRARY, reason="no injection library built"),
    pytest.mark.skipif(bool(_LIBRARY) and _instrumented(_LIBRARY),
                       reason="a sanitizer build's injection library needs its runtime first"),
]

WAIT_MS = 10000


def _write_pdf(path, pages, outline=()):
    """A small PDF of `pages` pages, each with one line of text, and an outline (bookmarks) of
    `outline`: entries (title, page index from 0, child entries), nested to any depth."""
    objects = []

    def add(body=None):
        objects.append(body)
        return len(objects)

    catalog, kids = add(), add()
    page_objects = []
    for i in range(pages):
        page = add()
        text = "BT /F1 24 Tf 40 150 Td (Page %d of the sample) Tj ET" % (i + 1)
        contents = add("<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text))
        objects[page - 1] = ("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 300 300] "
                             "/Contents %d 0 R /Resources << /Font << /F1 << /Type /Font "
                             "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>" % (kids, contents))
        page_objects.append(page)
    objects[kids - 1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (
        " ".join("%d 0 R" % page for page in page_objects), pages)

    def add_entries(entries, parent):
        numbers = [add() for _ in entries]
        for k, (title, page, children) in enumerate(entries):
            fields = ["/Title (%s)" % title, "/Parent %d 0 R" % parent,
                      "/Dest [%d 0 R /XYZ 0 300 0]" % page_objects[page]]
            if k > 0:
                fields.append("/Prev %d 0 R" % numbers[k - 1])
            if k + 1 < len(numbers):
                fields.append("/Next %d 0 R" % numbers[k + 1])
            if children:
                below = add_entries(children, numbers[k])
                # A negative count: the entry starts closed.
                fields += ["/First %d 0 R" % below[0], "/Last %d 0 R" % below[-1],
                           "/Count -%d" % len(below)]
            objects[numbers[k] - 1] = "<< %s >>" % " ".join(fields)
        return numbers

    outlines = ""
    if outline:
        root = add()
        top = add_entries(outline, root)
        objects[root - 1] = "<< /Type /Outlines /First %d 0 R /Last %d 0 R /Count %d >>" % (
            top[0], top[-1], len(top))
        outlines = " /Outlines %d 0 R" % root
    objects[catalog - 1] = "<< /Type /Catalog /Pages %d 0 R%s >>" % (kids, outlines)
    out = "%PDF-1.4\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += "%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += "xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += "".join("%010d 00000 n \n" % offset for offset in offsets)
    out += "trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, catalog, xref)
    path.write_text(out)


def test_a_program_that_names_nothing_is_driven_by_selector_names(tmp_path):
    home = tmp_path / "home"
    (home / ".config").mkdir(parents=True)
    document = tmp_path / "sample.pdf"
    _write_pdf(document, 3)
    env = {"HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config")}
    with vel.launch(["qpdfview", str(document)], env=env, inject=True) as app:
        # The main window by its title as shown, the menu bar by the main window.
        assert app.activateWindow("sample - qpdfview", 5000), app.lastFailureReason()
        window = "QMainWindow{windowTitle~='sample'}"
        assert app.fullyResolveNameToWidget(window)["className"] == "qpdfview::MainWindow"
        spin = "qpdfview::MappingSpinBox[0]"
        assert app.waitForProperty(spin, "text", "1 / 3", WAIT_MS), \
            app.widgetProperty(spin, "text")
        assert app.mouseLeftClick("'Next page'"), app.lastFailureReason()
        assert app.waitForProperty(spin, "text", "2 / 3", WAIT_MS), \
            app.widgetProperty(spin, "text")

        # A menu of the unnamed menu bar opens the search dock; its field by class.
        assert app.menuBarSelect("QMainWindow[0]", "Edit.Search"), app.lastFailureReason()
        field = "qpdfview::SearchLineEdit[0]"
        assert app.waitForWidget(field, WAIT_MS), app.lastFailureReason()
        assert app.mouseLeftClick(field), app.lastFailureReason()
        assert app.keyType("sample", False)
        assert app.waitForProperty(field, "text", "sample", WAIT_MS), \
            app.widgetProperty(field, "text")

        # The settings dialog: a field and a check box by their form labels.
        assert app.menuBarSelect(window, "Edit.Settings"), app.lastFailureReason()
        dialog = "QDialog{windowTitle~='Settings'}"
        assert app.waitForWidget(dialog, WAIT_MS), app.lastFailureReason()
        editor = dialog + ".QLineEdit{label='Source editor'}"
        assert app.mouseLeftClick(editor), app.lastFailureReason()
        assert app.keyType("vi", False)
        assert app.waitForProperty(editor, "text", "vi", WAIT_MS), \
            app.widgetProperty(editor, "text")
        check = "QCheckBox{label='Auto-refresh'}"
        before = app.widgetProperty(check, "checked")
        assert before in (True, False), before
        # Stretched by its form, the box's centre lies off its indicator and text: the click
        # goes where the box takes clicks and toggles it.
        assert app.mouseLeftClick(check), app.lastFailureReason()
        assert app.waitForProperty(check, "checked", not before, WAIT_MS), \
            app.widgetProperty(check, "checked")
        assert app.mouseLeftClick(dialog + ".'Cancel'"), app.lastFailureReason()
        assert app.waitForWidgetGone(dialog, WAIT_MS), app.lastFailureReason()
        assert app.activateWindow("sample - qpdfview", 5000), app.lastFailureReason()
