"""The inspector: what is each widget of a running application called?

    python -m vel.inspect --socket PATH            the tree of windows and widgets, with names
    python -m vel.inspect -- APP ARGS...           the same, of an application it launches
    python -m vel.inspect --socket PATH --json     the tree as JSON data
    python -m vel.inspect --socket PATH --at X Y   the name of the widget at a screen point
    python -m vel.inspect --socket PATH --pick     click a widget in the application: its name
    python -m vel.inspect --socket PATH --html F   one page: the screenshot with every named
                                                   widget's rectangle (name on hover, copied on
                                                   click) and the tree beside it

Every name printed is the shortest hierarchy name that leads back to its widget; the
application checked it with both of its look-ups before answering. Below each view, tab widget,
combo box and menu come its items (bounded per widget, the rest counted): a view's item by its
full name (ClipList.Clip A, Entries.Mail.Username), a menu bar's as the menuBarSelect call that
chooses it, a context menu's as the contextMenuSelect call on the widget that opens it. A name
that only a value the program changes reaches says so beside it. Trees of any depth are printed
without recursion. Standard library only.
"""

import argparse
import base64
import json
import shutil
import sys
import unicodedata

from .client import Client, RpcError
from .launch import LaunchError, launch
from .trace import html_text, script_json

# How long --pick waits for the click, by default.
DEFAULT_PICK_SECONDS = 60.0
_INDENT = "  "


def _flags(node):
    flags = []
    if not node.get("visible"):
        flags.append("hidden")
    if not node.get("enabled"):
        flags.append("disabled")
    if node.get("focus"):
        flags.append("focus")
    return flags


def _escape_character(character):
    code = ord(character)
    if code < 0x100:
        return "\\x%02x" % code
    return "\\u%04x" % code if code < 0x10000 else "\\U%08x" % code


def _shown_raw(character):
    # Spaces of every width show as themselves; controls, format characters, line and
    # paragraph separators, lone surrogates and unassigned code points do not.
    return character.isprintable() or unicodedata.category(character) == "Zs"


def terminal_text(text, keep=""):
    """`text` as a terminal may show it: every character that is not printable (ESC, the other
    controls, DEL, C1, bidi and other format characters, lone surrogates) as a \\xNN, \\uNNNN
    or \\UNNNNNNNN escape, so that a name cannot move the cursor, retitle the terminal or set
    the clipboard. Characters in `keep` stay as they are."""
    return "".join(c if c in keep or _shown_raw(c) else _escape_character(c) for c in str(text))


def _json_terminal_text(text):
    """JSON text (whose strings hold no raw line break) with every character a terminal would
    act on as a JSON \\u escape: still JSON, meaning the same."""
    out = []
    for character in text:
        if character == "\n" or _shown_raw(character):
            out.append(character)
        elif ord(character) < 0x10000:
            out.append("\\u%04x" % ord(character))
        else:
            high, low = divmod(ord(character) - 0x10000, 0x400)
            out.append("\\u%04x\\u%04x" % (0xD800 + high, 0xDC00 + low))
    return "".join(out)


def _more_line(depth, count):
    return f"{_INDENT * depth}... {count} more"


def _json(value):
    return json.dumps(value, ensure_ascii=False)


def item_label(item, menu=None):
    """What an item goes by: its name; for a menu bar's item the menuBarSelect call, for a
    context menu's the contextMenuSelect call (with the widget that opens it, where the
    inspector could tell); None without a name. `menu` is the widget node the item is under (or,
    as before, the menu bar's name)."""
    name = item.get("name")
    if name is None:
        return None
    if item.get("kind") != "menu item":
        return name
    if not isinstance(menu, dict):
        menu = {"menuBar": menu}
    if menu.get("contextMenu"):
        target = menu.get("contextMenuTarget")
        if target is None:
            return None
        return f"contextMenuSelect({_json(target)}, {_json(name)})"
    return f"menuBarSelect({_json(menu.get('menuBar'))}, {_json(name)})"


def _item_reason(item, node):
    """Why an item has no call printed: its own reason, or why the menu has no target."""
    if item.get("name") is not None and node.get("contextMenu"):
        return node.get("contextMenuReason") or ""
    return item.get("reason") or ""


def item_lines(node, depth, with_reasons=False):
    """The items of a widget node as indented lines: name (or why there is none), kind, text;
    children below their item, "... N more" where the bound left some out."""
    lines = []
    # (items, left out, depth, index of the next item), the innermost level last.
    stack = [(node.get("items") or [], node.get("itemsLeftOut", 0), depth, 0)]
    while stack:
        items, left_out, level, index = stack.pop()
        if index >= len(items):
            if left_out:
                lines.append(_more_line(level, left_out))
            continue
        item = items[index]
        stack.append((items, left_out, level, index + 1))
        label = item_label(item, node)
        if label is None and item.get("name") is not None:
            # A context menu's item whose menu the inspector found no widget for.
            label_text = "(no call) item " + _json(item["name"])
        else:
            label_text = label if label is not None else "(no name)"
        parts = [label_text, item.get("kind", ""), _json(item.get("text", ""))]
        line = _INDENT * level + "  ".join(parts)
        reason = _item_reason(item, node)
        if label is None and with_reasons and reason:
            line += "  -- " + reason
        lines.append(terminal_text(line))
        stack.append((item.get("children") or [], item.get("itemsLeftOut", 0), level + 1, 0))
    return lines


def _nodes_in_order(tree):
    """(node, depth) of every widget node, each before its children, without recursion."""
    stack = [(top, 0) for top in reversed(tree)]
    while stack:
        node, depth = stack.pop()
        yield node, depth
        for child in reversed(node.get("children") or []):
            stack.append((child, depth + 1))


def tree_lines(tree, with_reasons=False):
    """The tree as indented lines: name (or why there is none), class, object name, flags; a
    widget's items below it, before its child widgets. A name that only a changing value
    reaches has its reason beside it; with `with_reasons`, an unnamed widget too."""
    lines = []
    pending = []  # (depth, count) of children left out, printed after the node's children
    for node, depth in _nodes_in_order(tree):
        while pending and pending[-1][0] >= depth:
            lines.append(_more_line(*pending.pop()))
        name = node.get("name")
        parts = [name if name is not None else "(no name)", str(node.get("class", ""))]
        if node.get("objectName") and node.get("objectName") != name:
            parts.append(_json(node["objectName"]))
        if node.get("buttonText") is not None:
            parts.append("text " + _json(node["buttonText"]))
        parts.extend(_flags(node))
        if node.get("contextMenu") and node.get("contextMenuTarget") is not None:
            parts.append("(context menu of " + str(node["contextMenuTarget"]) + ")")
        line = _INDENT * depth + "  ".join(parts)
        reason = node.get("reason")
        if reason and (name is not None or with_reasons):
            line += "  -- " + reason
        elif node.get("contextMenu") and node.get("contextMenuReason"):
            line += "  -- " + node["contextMenuReason"]
        lines.append(terminal_text(line))
        lines.extend(item_lines(node, depth + 1, with_reasons))
        if node.get("childrenLeftOut"):
            pending.append((depth + 1, node["childrenLeftOut"]))
    while pending:
        lines.append(_more_line(*pending.pop()))
    return lines


def _layout(indent, depth):
    """What goes before a container's elements and before its closing bracket."""
    if indent is None:
        return "", ""
    return "\n" + " " * (indent * (depth + 1)), "\n" + " " * (indent * depth)


def dumps_deep(value, indent=2):
    """json.dumps(value, indent=indent, ensure_ascii=False) for data of any depth (indent None:
    on one line)."""
    out = []
    # Each entry: a text to write, or (value, depth) to write.
    stack = [(value, 0)]
    while stack:
        entry = stack.pop()
        if isinstance(entry, str):
            out.append(entry)
            continue
        current, depth = entry
        if isinstance(current, dict) and current:
            inner, outer = _layout(indent, depth)
            pieces = ["{"]
            for i, (key, element) in enumerate(current.items()):
                pieces.append((inner if i == 0 else "," + (inner or " ")) + _json(str(key)) + ": ")
                pieces.append((element, depth + 1))
            pieces.append(outer + "}")
        elif isinstance(current, list) and current:
            inner, outer = _layout(indent, depth)
            pieces = ["["]
            for i, element in enumerate(current):
                pieces.append(inner if i == 0 else "," + (inner or " "))
                pieces.append((element, depth + 1))
            pieces.append(outer + "]")
        else:
            pieces = [_json(current)]
        stack.extend(reversed(pieces))
    return "".join(out)


def _named_rectangles(tree):
    """(name, geometry, class) of every visible named widget with an area, outermost first."""
    found = []
    hidden_depth = None  # the depth of the hidden node whose subtree is being passed
    for node, depth in _nodes_in_order(tree):
        if hidden_depth is not None and depth > hidden_depth:
            continue
        hidden_depth = None
        if not node.get("visible"):
            hidden_depth = depth
            continue
        geometry = node.get("geometry") or {}
        if node.get("name") is not None and geometry.get("width", 0) > 0 \
                and geometry.get("height", 0) > 0:
            found.append((node["name"], geometry, node.get("class", "")))
    # Larger rectangles first, so that the smaller ones inside them lie on top and get the
    # pointer.
    found.sort(key=lambda entry: -entry[1]["width"] * entry[1]["height"])
    return found


_PAGE_STYLE = """
body { font-family: sans-serif; margin: 0; display: flex; align-items: flex-start; }
#shot { position: relative; flex: none; }
#shot img { display: block; }
.widget { position: absolute; box-sizing: border-box; border: 1px solid rgba(0, 90, 200, .55);
          cursor: pointer; }
.widget:hover, .widget.hot { background: rgba(0, 90, 200, .15); border: 2px solid #0050c8; }
.widget.selected { background: rgba(230, 120, 0, .2); border: 2px solid #e07000; }
#label { position: absolute; display: none; pointer-events: none; background: #ffffe0;
         border: 1px solid #888; padding: 1px 4px; font: 12px monospace; white-space: nowrap;
         z-index: 10; }
#side { padding: 8px 12px; font: 12px monospace; max-height: 100vh; overflow: auto;
        flex: 1 1 auto; min-width: 24em; }
#status { margin-bottom: 8px; font-weight: bold; }
#copybox { width: 100%; font: 12px monospace; }
#tree ul { list-style: none; padding-left: 14px; margin: 0; }
#tree > ul { padding-left: 0; }
#tree .name { color: #0050c8; cursor: pointer; }
#tree .name, #tree .text { overflow-wrap: anywhere; white-space: pre-wrap; }
#tree .unnamed { color: #888; }
#tree .item > .name { color: #006040; }
#tree .kind { color: #666; }
#tree .more { color: #888; font-style: italic; }
#tree .hot > .name { background: #dde8ff; }
"""

# Builds the rectangles and the tree from the data, shows the name on hover, copies it on
# click. "#select=NAME" in the address selects a widget as a click does.
_PAGE_SCRIPT = r"""
(function () {
  var data = JSON.parse(document.getElementById('data').textContent);
  var shot = document.getElementById('shot');
  var label = document.getElementById('label');
  var status = document.getElementById('status');
  var copybox = document.getElementById('copybox');
  // Keyed by names, which may be anything ("__proto__" too): no prototype to collide with.
  var boxes = Object.create(null);
  var treeEntries = Object.create(null);
  function copy(name) {
    copybox.value = name;
    copybox.select();
    var done = false;
    try { done = document.execCommand('copy'); } catch (e) { done = false; }
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(name).then(function () {}, function () {});
      done = true;
    }
    status.textContent = (done ? 'Copied: ' : 'Press Ctrl+C to copy: ') + name;
  }
  function select(name) {
    Object.keys(boxes).forEach(function (n) { boxes[n].classList.remove('selected'); });
    if (boxes[name]) boxes[name].classList.add('selected');
    copy(name);
  }
  function hot(name, on) {
    if (boxes[name]) boxes[name].classList.toggle('hot', on);
    if (treeEntries[name]) treeEntries[name].classList.toggle('hot', on);
  }
  data.rectangles.forEach(function (r) {
    var box = document.createElement('div');
    box.className = 'widget';
    box.dataset.name = r.name;
    box.title = r.name;
    box.style.left = (r.x - data.origin.x) + 'px';
    box.style.top = (r.y - data.origin.y) + 'px';
    box.style.width = r.width + 'px';
    box.style.height = r.height + 'px';
    box.addEventListener('mousemove', function (e) {
      label.textContent = r.name + '  (' + r.cls + ')';
      label.style.display = 'block';
      label.style.left = (e.pageX - shot.offsetLeft + 12) + 'px';
      label.style.top = (e.pageY - shot.offsetTop + 12) + 'px';
      hot(r.name, true);
    });
    box.addEventListener('mouseleave', function () {
      label.style.display = 'none';
      hot(r.name, false);
    });
    box.addEventListener('click', function () { select(r.name); });
    shot.appendChild(box);
    boxes[r.name] = box;
  });
  function addNodes(parent, nodes) {
    var list = document.createElement('ul');
    nodes.forEach(function (node) {
      var item = document.createElement('li');
      var text = document.createElement('span');
      if (node.name !== null) {
        text.className = 'name';
        text.textContent = node.name;
        text.addEventListener('click', function () { select(node.name); });
        text.addEventListener('mouseenter', function () { hot(node.name, true); });
        text.addEventListener('mouseleave', function () { hot(node.name, false); });
        treeEntries[node.name] = item;
      } else {
        text.className = 'unnamed';
        text.textContent = '(no name)';
        text.title = node.reason || '';
      }
      item.appendChild(text);
      item.appendChild(document.createTextNode(' ' + node['class'] +
          (node.visible ? '' : ' hidden') + (node.enabled ? '' : ' disabled') +
          (node.menuBar !== null && node.menuBar !== undefined
              ? ' (menuBarSelect from ' + node.menuBar + ')' : '')));
      if ((node.items && node.items.length) || node.itemsLeftOut)
        addItems(item, node.items || [], node.itemsLeftOut);
      if (node.children && node.children.length) addNodes(item, node.children);
      list.appendChild(item);
    });
    parent.appendChild(list);
  }
  // Items under their widget: the name in full (long ones wrap), kind and text beside it.
  function addItems(parent, items, leftOut) {
    var list = document.createElement('ul');
    items.forEach(function (entry) {
      var item = document.createElement('li');
      item.className = 'item';
      var text = document.createElement('span');
      if (entry.name !== null) {
        text.className = 'name';
        text.textContent = entry.name;
        text.addEventListener('click', function () { select(entry.name); });
      } else {
        text.className = 'unnamed';
        text.textContent = '(no name)';
        text.title = entry.reason || '';
      }
      item.appendChild(text);
      var kind = document.createElement('span');
      kind.className = 'kind';
      kind.textContent = ' ' + entry.kind + ' ';
      item.appendChild(kind);
      var shown = document.createElement('span');
      shown.className = 'text';
      shown.textContent = JSON.stringify(entry.text);
      item.appendChild(shown);
      if ((entry.children && entry.children.length) || entry.itemsLeftOut)
        addItems(item, entry.children || [], entry.itemsLeftOut);
      list.appendChild(item);
    });
    if (leftOut) {
      var more = document.createElement('li');
      more.className = 'more';
      more.textContent = '... ' + leftOut + ' more';
      list.appendChild(more);
    }
    parent.appendChild(list);
  }
  addNodes(document.getElementById('tree'), data.tree);
  if (location.hash.indexOf('#select=') === 0) {
    var wanted = location.hash.replace(/^#select=/, '');
    try { wanted = decodeURIComponent(wanted); } catch (e) { /* a stray "%": taken as it is */ }
    select(wanted);
  }
  document.body.dataset.rectangles = String(data.rectangles.length);
})();
"""


def html_page(tree, png, title="Widgets"):
    """One self-contained page: the screenshot (PNG bytes of the screen), a rectangle for each
    visible named widget, the tree beside it."""
    rectangles = [{"name": name, "cls": cls, "x": g["x"], "y": g["y"], "width": g["width"],
                   "height": g["height"]} for name, g, cls in _named_rectangles(tree)]
    # Numbers go into the page's style attributes as they are: nothing else may.
    shown = [{key: int(top["geometry"].get(key, 0)) for key in ("x", "y", "width", "height")}
             for top in tree if top.get("visible") and top.get("geometry")]
    # Only the part of the screen that the application's shown windows cover.
    left = min((g["x"] for g in shown), default=0)
    top_edge = min((g["y"] for g in shown), default=0)
    right = max((g["x"] + g["width"] for g in shown), default=0)
    bottom = max((g["y"] + g["height"] for g in shown), default=0)
    origin = {"x": max(left, 0), "y": max(top_edge, 0)}
    data = {"tree": tree, "rectangles": rectangles, "origin": origin}
    size = ""
    if right > origin["x"] and bottom > origin["y"]:
        size = (f' style="width: {right - origin["x"]}px; height: {bottom - origin["y"]}px;'
                f' overflow: hidden"')
    offset = f' style="margin-left: {-origin["x"]}px; margin-top: {-origin["y"]}px"'
    payload = script_json(dumps_deep(data, indent=None))
    image = base64.b64encode(png).decode("ascii") if png else ""
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>{html_text(title)}</title>
<style>{_PAGE_STYLE}</style></head>
<body>
<div id="shot"{size}><img alt="screenshot"{offset} src="data:image/png;base64,{image}"><div id="label"></div></div>
<div id="side"><div id="status">Hover a widget for its name; click to copy it.</div>
<input id="copybox" readonly aria-label="name"><div id="tree"></div></div>
<script type="application/json" id="data">{payload}</script>
<script>{_PAGE_SCRIPT}</script>
</body></html>
"""


def _arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python -m vel.inspect",
        description="Print the hierarchy names of a running application's widgets.")
    source = parser.add_mutually_exclusive_group()
    source.add_argument("--socket", metavar="PATH", help="the application's automation socket")
    what = parser.add_mutually_exclusive_group()
    what.add_argument("--json", action="store_true", help="the tree as JSON data")
    what.add_argument("--at", nargs=2, type=int, metavar=("X", "Y"),
                      help="the name of the widget at a screen point")
    what.add_argument("--pick", action="store_true",
                      help="wait for a click in the application and print that widget's name")
    what.add_argument("--html", metavar="FILE", help="write the page with screenshot and tree")
    parser.add_argument("--timeout", type=float, default=DEFAULT_PICK_SECONDS,
                        help="seconds --pick waits for the click (default %(default)s)")
    parser.add_argument("--inject", action="store_true",
                        help="with -- APP: start a program that does not link the automation "
                             "server, with the injection library")
    parser.add_argument("--why", action="store_true",
                        help="say why a widget has no name, in the printed tree")
    if "--" in argv:
        split = argv.index("--")
        options, command = argv[:split], argv[split + 1:]
    else:
        options, command = argv, []
    args = parser.parse_args(options)
    if bool(args.socket) == bool(command):
        parser.error("give either --socket PATH or -- APP ARGS...")
    if command and shutil.which(command[0]) is None:
        parser.error(f"no program {command[0]!r}: not a path to a program, nor on $PATH")
    args.command = command
    return args


def run(client, args, out):
    """Answers the request of `args` from `client`; returns the exit status."""
    if args.at:
        name = client.call("nameAt", args.at[0], args.at[1])
        return _print_name(client, name, out)
    if args.pick:
        name = client.call("pickWidget", int(args.timeout * 1000))
        return _print_name(client, name, out)
    tree = client.call("widgetTree")
    if args.json:
        out.write(_json_terminal_text(dumps_deep(tree)) + "\n")
    elif args.html:
        png = client.screenshot_png()
        with open(args.html, "w", encoding="utf-8") as page:
            page.write(html_page(tree, png))
        out.write(f"wrote {args.html}\n")
    else:
        for line in tree_lines(tree, with_reasons=args.why):
            out.write(line + "\n")
    return 0


def _print_name(client, name, out):
    if name is None:
        reason = client.call("lastFailureReason")
        sys.stderr.write(terminal_text(f"no name: {reason}") + "\n")
        return 1
    out.write(terminal_text(name) + "\n")
    return 0


def main(argv=None):
    args = _arguments(sys.argv[1:] if argv is None else argv)
    try:
        if args.socket:
            with Client(args.socket, strict=False) as client:
                return run(client, args, sys.stdout)
        with launch(args.command, strict=False, inject=args.inject) as app:
            return run(app, args, sys.stdout)
    except (RpcError, ConnectionError, OSError, LaunchError) as error:
        hint = ""
        if isinstance(error, LaunchError) and not args.inject:
            hint = "\n(a program that does not link the automation server needs --inject)"
        sys.stderr.write(terminal_text(f"vel.inspect: {error}{hint}", keep="\n") + "\n")
        return 2


if __name__ == "__main__":
    sys.exit(main())
