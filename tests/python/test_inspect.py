"""python -m vel.inspect against the sample application: the names it prints lead back to their
widgets as they are, the items listed under views and menus go by names the application takes,
--at and --pick name one widget (a picked click triggers nothing), and the --html page shows the
names in a real browser (a screenshot of it in the artifacts)."""

import ctypes
import json
import os
import shutil
import subprocess
import sys
import tempfile

import pytest

from conftest import event_log, wait_until

from items_support import items_app  # noqa: F401 (a fixture)
from vel import launch
from vel.inspect import _nodes_in_order, item_lines, tree_lines

INSPECT = [sys.executable, "-m", "vel.inspect"]
# Bounds of the runs of the inspector and of the browser.
RUN_SECONDS = 60
CHROMIUM = "chromium"
CHROMIUM_OPTIONS = ["--headless", "--disable-gpu", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync"]


def inspect(*args):
    done = subprocess.run(INSPECT + list(args), capture_output=True, text=True,
                          timeout=RUN_SECONDS)
    assert done.returncode == 0, done.stderr
    return done.stdout


def named_nodes(tree):
    found = []

    def walk(node):
        if node.get("name"):
            found.append(node)
        for child in node.get("children", []):
            walk(child)

    for top in tree:
        walk(top)
    return found


def test_every_printed_name_leads_back_to_its_widget(vel):
    printed = inspect("--socket", vel.path)
    lines = printed.splitlines()
    assert any(line.strip().startswith("NameEdit  QLineEdit") for line in lines), printed
    unnamed = [line for line in inspect("--socket", vel.path, "--why").splitlines()
               if line.strip().startswith("(no name)")]
    assert unnamed and all("-- hierarchyNameOf: " in line for line in unnamed), unnamed[:3]
    tree = json.loads(inspect("--socket", vel.path, "--json"))
    nodes = named_nodes(tree)
    assert len(nodes) > 20
    # Qt's own object names (a scroll area's viewport) are never a node of a name.
    internal = [node["name"] for node in nodes
                if any(part.startswith("qt_") for part in node["name"].split("."))]
    assert not internal, internal
    for node in nodes:
        # Each name as printed, given back to the application as it is. Widgets without an
        # object name (named by selectors) read "" from the look-ups and null from the tree.
        assert node["name"] in printed
        object_name = node["objectName"] or ""
        widget = vel.fullyResolveNameToWidget(node["name"])
        assert widget and widget["objectName"] == object_name, node["name"]
        assert widget["className"] == node["class"]
        if node["visible"]:
            assert vel.find(node["name"])["widget"]["objectName"] == object_name


def _items_of(tree, name):
    node = next((n for n in named_nodes(tree) if n["name"] == name), None)
    assert node is not None, f"no widget {name} in the tree"
    return node


def _every_item(items):
    for item in items:
        yield item
        yield from _every_item(item["children"])


def test_items_are_listed_under_their_widgets_by_names_the_application_takes(vel):
    tree = vel.widgetTree()
    printed = inspect("--socket", vel.path)
    entries = _items_of(tree, "Entries")
    assert [(row["kind"], row["text"], row["name"]) for row in entries["items"]] == [
        ("table row", "MyBank", "Entries.MyBank"), ("table row", "Mail", "Entries.Mail"),
        ("table row", "Shop", "Entries.Shop")]
    assert entries["itemsLeftOut"] == 0 and entries["menuBar"] is None
    mail_cells = entries["items"][1]["children"]
    assert [(cell["kind"], cell["text"], cell["name"]) for cell in mail_cells] == [
        ("table cell", "Mail", "Entries.Mail.Title"),
        ("table cell", "bob", "Entries.Mail.Username")]
    views = [entries, _items_of(tree, "Pages"), _items_of(tree, "Mode"),
             _items_of(tree, "ClipList"), _items_of(tree, "ShotTree")]
    for view in views:
        assert view["items"], view["name"]
        for item in _every_item(view["items"]):
            # Every listed name, as printed, reads back the item's own text.
            assert item["name"] is not None, item["reason"]
            assert item["name"] in printed
            assert vel.widgetProperty(item["name"], "text") == item["text"], item["name"]
    # The names the inspector lists are the ones clicks take.
    chosen = {view["name"]: {item["text"]: item["name"] for item in _every_item(view["items"])}
              for view in views}
    for name, event in [(chosen["Entries"]["bob"], "cell:bob"),
                        (chosen["Pages"]["Advanced"], "tab:Advanced"),
                        (chosen["Mode"]["Medium"], "combo:Medium")]:
        assert vel.mouseLeftClick(name) is True, name
        assert wait_until(lambda: event in event_log(vel)), (name, event_log(vel))
    # A menu bar's items are the paths menuBarSelect takes, after the bar's name.
    bar = next(node for node in named_nodes(tree) if node["class"] == "Rox_MenuBar")
    png = next(item for item in _every_item(bar["items"]) if item["text"] == "PNG")
    assert (bar["menuBar"], png["name"]) == ("MenuBar", "File.Export.Image.PNG")
    assert 'menuBarSelect("MenuBar", "File.Export.Image.PNG")  menu item  "PNG"' in printed
    assert vel.menuBarSelect(bar["menuBar"], png["name"]) is True
    assert wait_until(lambda: "triggered:PNG" in event_log(vel)), event_log(vel)


def test_launching_the_application_itself(sample_app_argv):
    printed = inspect("--", *sample_app_argv)
    assert any(line.strip().startswith("NameEdit  QLineEdit") for line in printed.splitlines())


def test_the_name_at_a_point(vel):
    tree = json.loads(inspect("--socket", vel.path, "--json"))
    edit = next(node for node in named_nodes(tree) if node["name"] == "NameEdit")
    geometry = edit["geometry"]
    x = geometry["x"] + geometry["width"] // 2
    y = geometry["y"] + geometry["height"] // 2
    assert inspect("--socket", vel.path, "--at", str(x), str(y)).strip() == "NameEdit"
    done = subprocess.run(INSPECT + ["--socket", vel.path, "--at", "5000", "5000"],
                          capture_output=True, text=True, timeout=RUN_SECONDS)
    assert done.returncode == 1 and "no window of this application" in done.stderr


class _Display:
    """A person's hand: pointer moves and button clicks through XTest from outside the
    application, as a mouse makes them."""

    def __init__(self, name):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(name.encode())
        assert self.display, f"cannot open display {name}"

    def click(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1, 0)
        self.xtst.XTestFakeButtonEvent(self.display, 1, 0, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def test_a_picked_click_names_the_widget_and_triggers_nothing(sample_app_argv, monkeypatch):
    # The toolkit's debug lines say when the pick is waiting, so the click comes after it.
    env = dict(os.environ, QT_LOGGING_RULES="vel.toolkit.debug=true")
    with launch(sample_app_argv, env=env) as app:
        tree = app.call("widgetTree")
        apply = next(node for node in named_nodes(tree) if node["name"] == "ApplyButton")
        g = apply["geometry"]
        centre = (g["x"] + g["width"] // 2, g["y"] + g["height"] // 2)
        picking = subprocess.Popen(INSPECT + ["--socket", app.path, "--pick", "--timeout", "30"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            assert wait_until(lambda: "pickWidget: waiting" in app.log()), app.log()
            monkeypatch.setenv("XAUTHORITY", app.xauthority)
            hand = _Display(app.display)
            try:
                hand.click(*centre)
            finally:
                hand.close()
            out, err = picking.communicate(timeout=RUN_SECONDS)
        finally:
            if picking.poll() is None:
                picking.kill()
        assert picking.returncode == 0, err
        assert out.strip() == "ApplyButton"
        assert "clicked:ApplyButton" not in event_log(app)
        # The next click is the application's again.
        assert app.mouseLeftClick("ApplyButton") is True
        assert wait_until(lambda: "clicked:ApplyButton" in event_log(app))


def _artifacts(request):
    folder = request.config.getoption("vel_artifacts", None) or tempfile.gettempdir()
    os.makedirs(folder, exist_ok=True)
    return folder


def _chromium(profile, *args):
    command = [shutil.which(CHROMIUM) or CHROMIUM] + CHROMIUM_OPTIONS
    if os.geteuid() == 0:
        # Chromium refuses to start as root inside its sandbox.
        command.append("--no-sandbox")
    command += [f"--user-data-dir={profile}"] + list(args)
    return subprocess.run(command, capture_output=True, text=True, timeout=RUN_SECONDS)


def test_the_page_shows_the_names_in_chromium(vel, tmp_path, request):
    assert shutil.which(CHROMIUM), "scripts/setup installs Debian's chromium for this test"
    page = tmp_path / "widgets.html"
    inspect("--socket", vel.path, "--html", str(page))
    text = page.read_text(encoding="utf-8")
    # One file: the screenshot inline, nothing fetched from anywhere.
    assert "data:image/png;base64," in text
    assert 'src="http' not in text and "<link" not in text
    # A click on the rectangle is what "#select=" does; the page copies the name and says so.
    dom = _chromium(tmp_path / "profile-dom", "--dump-dom",
                    page.as_uri() + "#select=NameEdit")
    assert dom.returncode == 0, dom.stderr
    html = dom.stdout
    assert 'class="widget selected" data-name="NameEdit"' in html
    assert "Copied: NameEdit" in html or "Press Ctrl+C to copy: NameEdit" in html
    rectangles = int(html.split('data-rectangles="', 1)[1].split('"', 1)[0])
    assert rectangles > 20
    assert 'class="name">ApplyButton<' in html, "the tree beside the screenshot"
    # Items under their widgets, each name whole: long ones wrap, nothing is cut to an ellipsis.
    assert 'class="name">Entries.Mail.Username<' in html
    assert 'class="name">File.Export.Image.PNG<' in html
    assert "ellipsis" not in text
    shot = os.path.join(_artifacts(request), "inspector-page.png")
    if os.path.exists(shot):
        os.remove(shot)
    done = _chromium(tmp_path / "profile-shot", f"--screenshot={shot}", "--window-size=2400,1200",
                     page.as_uri() + "#select=NameEdit")
    assert done.returncode == 0, done.stderr
    with open(shot, "rb") as image:
        assert image.read(8) == b"\x89PNG\r\n\x1a\n"


# The items window (--items): a 1,000-row flat model behind a sort proxy, a tree whose context
# menu has no object name.


def _nesting(value):
    """How deep lists and maps nest, without recursion."""
    deepest, stack = 0, [(value, 1)]
    while stack:
        current, depth = stack.pop()
        if isinstance(current, (list, dict)):
            deepest = max(deepest, depth)
            stack.extend((element, depth + 1) for element in
                         (current.values() if isinstance(current, dict) else current))
    return deepest


def _items_window(tree):
    return next(top for top in tree if top.get("objectName") == "ItemsWindow")


def test_the_flat_view_lists_its_rows_once_each_and_every_name_resolves(items_app):
    tree = items_app.call("widgetTree")
    assert _nesting(tree) < 200
    window = _items_window(tree)
    printed = "\n".join(tree_lines([window]))
    flat = next(node for node, _ in _nodes_in_order([window])
                if node.get("objectName") == "FlatView")
    rows = flat["items"]
    assert len(rows) + flat["itemsLeftOut"] == 1000
    assert all(not row["children"] and not row["itemsLeftOut"] for row in rows)
    for node, _ in _nodes_in_order([window]):
        name = node.get("name")
        if name is None:
            continue
        assert name in printed
        # No value the program changes where a stable name exists; Qt's own names never.
        assert "qt_" not in name and not node.get("reason"), (name, node.get("reason"))
        widget = items_app.fullyResolveNameToWidget(name)
        assert widget and widget["className"] == node["class"], name
        if node["visible"]:
            assert items_app.find(name)["widget"]["className"] == node["class"], name
    # Each row's name is the point of that row: the pointer lands on it and the view sees it.
    for row in (rows[0], rows[7], rows[-1]):
        assert row["name"] == "FlatView." + row["text"]
        items_app.mouseLeftClick(row["name"])
        assert event_log(items_app)[-1] == f"clicked:FlatView:{row['text']}"


def test_a_context_menu_prints_the_call_that_chooses_in_it(items_app):
    items_app.mouseRightClick("EntryTree")
    tree = items_app.call("widgetTree")
    menus = [node for node, _ in _nodes_in_order(tree)
             if node.get("contextMenu") and node.get("visible")]
    assert len(menus) == 1, [m.get("class") for m in menus]
    menu = menus[0]
    assert menu["contextMenuTarget"] is not None, menu["contextMenuReason"]
    lines = item_lines(menu, 0)
    call = next(line for line in lines if '"Copy Username"' in line)
    assert call.startswith(f'contextMenuSelect({json.dumps(menu["contextMenuTarget"])}, '), call
    items_app.keyPressAndRelease("Key_Escape", False)
    first = menu["items"][0]
    assert items_app.contextMenuSelect(menu["contextMenuTarget"], first["name"]) is True
    assert wait_until(lambda: event_log(items_app)[-1] == "triggered:Copy Username")
    # The main window's named menu, opened by a widget that is not its parent: every call
    # printed for it works.
    named = next(node for node, _ in _nodes_in_order(items_app.call("widgetTree"))
                 if node.get("objectName") == "ContextMenu")
    assert named["contextMenuTarget"] is not None, named["contextMenuReason"]
    for item in named["items"]:
        assert items_app.contextMenuSelect(named["contextMenuTarget"], item["name"]) is True


def test_a_reply_nested_deeper_than_python_recurses_is_read_and_printed():
    # An older server's tree nested every flat row 1,000 deep: json.loads, the printing and the
    # JSON output all recursed once per level.
    from vel.client import loads_deep
    from vel.inspect import dumps_deep

    depth = 3 * sys.getrecursionlimit()
    item = {"kind": "tree item", "text": "row", "name": "View.row", "children": [],
            "itemsLeftOut": 0}
    top = {"name": "View", "class": "QTreeView", "visible": True, "children": [],
           "childrenLeftOut": 2, "items": [item]}
    for _ in range(depth):
        child = dict(item, children=[])
        item["children"].append(child)
        item = child
    text = dumps_deep([top], indent=None)
    tree = loads_deep(text.encode("utf-8"))
    lines = tree_lines(tree)
    assert len(lines) == 1 + (depth + 1) + 1 and lines[-1].strip() == "... 2 more"
    # Compared as text: == on the data recurses too.
    assert dumps_deep(loads_deep(dumps_deep(tree)), indent=None) == text
    for broken in ("[" * depth, "[1,]", '{"a" 1}'):
        with pytest.raises(ValueError):
            loads_deep(broken)
