"""The toolkit functions the automation server answers, by family, with their parameters.

Each entry is (family, name, parameters, description). The Client gets one method per name;
overloads of one name share the method (the server picks by the JSON types of the arguments).
"""

# The devices' operations, as `client.keyboard.press(...)` and `client.mouse.move(...)`: they send
# the events and do not settle. (protocol name, attribute, parameters, description)
DEVICE_METHODS = {
    "keyboard": [
        ("Vel_KeyboardDevice.press", "press", "key, keypad, caps_lock_toggled",
         "Key-down of `key` on the keyboard device."),
        ("Vel_KeyboardDevice.release", "release", "key, keypad, caps_lock_toggled",
         "Key-up of `key` on the keyboard device."),
        ("Vel_KeyboardDevice.type", "type", "text, keypad",
         "Press and release every character of `text`."),
    ],
    "mouse": [
        ("Vel_MouseDevice.press", "press", "button", "Press 'left', 'middle' or 'right'."),
        ("Vel_MouseDevice.release", "release", "button", "Release a button."),
        ("Vel_MouseDevice.move", "move", "point", "Move the pointer to {'x': .., 'y': ..}."),
        ("Vel_MouseDevice.walk", "walk", "from_point, to_point, process_events",
         "Move in steps of at most 10 pixels, never sending `from_point`."),
    ],
}

METHODS = [
    # keyboard
    ("keyboard", "lookupVirtualKey", "key, keypad",
     "The US-keyboard virtual key for a Qt key: {'virtualKey': n, 'needsShift': bool}; "
     "virtualKey 0 means the key is sent as a Unicode character."),
    ("keyboard", "keyPress", "key, keypad",
     "Press a key (a Qt key name such as 'Key_F5', or its value). Returns True when injected."),
    ("keyboard", "keyRelease", "key, keypad", "Release a key pressed with keyPress."),
    ("keyboard", "keyPressAndRelease", "key, keypad", "Press and release a key, then settle."),
    ("keyboard", "keyDelete", "count", "Press Delete `count` times."),
    ("keyboard", "keyType", "text, keypad",
     "Type `text` with real key events (Unicode included); does not settle."),
    ("keyboard", "keyAccel", "accelerator",
     "Type an accelerator written as text: 'Ctrl+s', 'Shift+Alt+x'."),
    ("keyboard", "typeWithModifiers", "text, modifiers, keypad",
     "Type `text` with modifiers held: a list such as ['Shift', 'Control'] or the flags' value."),
    # pointer
    ("pointer", "mouseMove", "name", "Move the pointer onto the widget `name` (a hierarchy name)."),
    ("pointer", "AMouseMove", "point", "Move the pointer to a screen point {'x': .., 'y': ..}."),
    ("pointer", "mouseClick", "name, button, count",
     "Click `count` times with 'left', 'middle' or 'right' on the widget `name`."),
    ("pointer", "AMouseClick", "point, button, count", "Click at a screen point."),
    ("pointer", "mouseDoubleClick", "name, button", "Double-click on the widget `name`."),
    ("pointer", "mousePress", "name, button",
     "Press a button on the widget `name`; it stays down until mouseRelease."),
    ("pointer", "mouseRelease", "button", "Release a button pressed with mousePress."),
    ("pointer", "mouseLeftClick", "name", "Left-click on the widget `name`, then settle."),
    ("pointer", "mouseRightClick", "name", "Right-click on the widget `name`, then settle."),
    ("pointer", "mouseLeftDoubleClick", "name", "Left double-click on the widget `name`."),
    ("pointer", "mouseRightDoubleClick", "name", "Right double-click on the widget `name`."),
    ("pointer", "revealWidget", "name",
     "Click the reveal button `name` unless its panel is already revealed."),
    # drag and drop
    ("drag and drop", "dragAndDrop", "*args",
     "Drag with the left button: (from_point, to_point, smoothly), "
     "(name, destination_name, offset_point, smoothly) or (name, offset_point, smoothly). "
     "Runs as a threaded mouse action, so the application's drag loop cannot hold it."),
    ("drag and drop", "dragAndDropSmoothly", "name, destination_name",
     "Drag from one widget to another, pacing the travel."),
    # widget addressing
    ("widget addressing", "parseHierarchyNode", "name",
     "Split a hierarchy name: {'result': bool, 'node': first node, 'remainingName': rest}."),
    ("widget addressing", "fullyResolveNameToWidget", "name",
     "The widget `name` addresses as {'objectName', 'className', 'visible', 'enabled'}, or None."),
    ("widget addressing", "find", "name",
     "The point of interest of a visible widget: {'x', 'y', 'widget'}, or None."),
    ("widget addressing", "maximizeAppMainWindow", "", "Show the main window maximised."),
    ("widget addressing", "activateWindow", "name, timeout_ms=5000",
     "Raise and activate a top-level window (object name, title or a name inside it) and wait "
     "until it is active: nothing else gives a window the focus without a window manager."),
    ("widget addressing", "widgetProperty", "name, property",
     "A Qt property of the widget `name`, as JSON; None when there is no such widget or property."),
    # reasons and waits
    ("reasons and waits", "lastFailureReason", "",
     "Why the last failed call failed, one sentence; empty after a call that succeeded."),
    ("reasons and waits", "waitForWidget", "name, timeout_ms=10000",
     "True as soon as `name` finds a visible widget (or menu item, tree expander)."),
    ("reasons and waits", "waitForWidgetGone", "name, timeout_ms=10000",
     "True as soon as no visible widget has that name."),
    ("reasons and waits", "waitForProperty", "name, property, value, timeout_ms=10000",
     "True as soon as the widget's property equals `value` (made into the property's type)."),
    # inspector
    ("inspector", "hierarchyNameOf", "name",
     "The shortest hierarchy name of the widget `name` addresses, checked to resolve back; "
     "None (and lastFailureReason) when no name can reach it."),
    ("inspector", "widgetTree", "",
     "Every window with its widgets: class, objectName, buttonText, geometry (screen), visible, "
     "enabled, focus, name (None when unnamed), reason, children."),
    ("inspector", "widgetTreeData", "", "The same as widgetTree."),
    ("inspector", "nameAt", "x, y",
     "The name of the widget at a screen point (or of the nearest named one above it), or None."),
    ("inspector", "pickWidget", "timeout_ms",
     "Wait for a person's click in the application, swallow it, and return the clicked widget's "
     "name; None at the bound."),
    # recorder
    ("recorder", "startRecording", "",
     "Start recording what a person does in the application as steps (a fresh recording)."),
    ("recorder", "stopRecording", "",
     "Stop recording; the steps: [{'function', 'arguments', 'comment', 'call'}, ...]."),
    ("recorder", "recordedSteps", "", "The steps recorded so far; recording goes on."),
    ("recorder", "isRecording", "", "Whether a recording is on."),
    # menus
    ("menus", "menuBarSelect", "menu_bar, path",
     "Select 'File.Export.Image.PNG' in the menu bar `menu_bar` by clicking through it."),
    ("menus", "subMenuBarSelect", "path",
     "Trigger a menu item by its path without opening the menus; 0 or a negative code."),
    ("menus", "contextMenuSelect", "target, item",
     "Right-click `target` and choose `item` of the context menu."),
    ("menus", "isMenuBarItemEnabled", "menu_bar, path", "'True', 'False' or an error text."),
    ("menus", "IsMenuBarItemChecked", "menu_bar, path", "'True', 'False' or an error text."),
    ("menus", "checkEnabledStateOfMenuBarItems", "path, items",
     "Compare the enabled state of a menu's items with [[item, state], ...]."),
    # trees
    ("trees", "openTreeNode", "tree, node_path",
     "Open the node at `node_path` (item texts joined by '.') and wait for its data."),
    ("trees", "openEachNodeInTreeHierarchy", "tree, node_path",
     "Open every node along `node_path`, waiting for each one's data."),
    # scheduling
    ("scheduling", "yieldToTaskScheduler", "count",
     "Let the application run `count` rounds of its event loop."),
    ("scheduling", "isSlowdownFlagOn", "", "Whether the slowdown test option is on."),
    ("scheduling", "resumeTestingTask", "", "Make the testing task ready again."),
    # reading views
    ("reading views", "itemTexts", "name",
     "The texts below a view or an item: {'rows': [[text, ...], ...], 'more': n}, each row the "
     "texts of its shown columns, at most 1000 rows with `more` counting the rest; None when "
     "`name` holds no items."),
    # protocol
    ("protocol", "version", "", "{'protocol': 1, 'toolkit': version} of the server."),
    ("protocol", "screenshot", "*args",
     "A PNG (base64 text) of the screen, or of the widget named by the one argument."),
]
