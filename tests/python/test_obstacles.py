"""Actions under obstacles, from Python on the real sample application: each either acts on its
target once the obstacle is gone or sends nothing and fails with a reason that names what was in
the way; the application's own log shows that no press or key went to any other widget."""

import pytest

import vel as vel_module
from conftest import wait_until
from obstacles_support import log_mark, log_since, obstacles  # noqa: F401 (a fixture)


def presses_and_keys(entries):
    return [e for e in entries if e.startswith(("press:", "key:"))]


def open_settings(app):
    app.mouseLeftClick("ObstacleWindow.OpenSettings")
    assert app.waitForWidget("SettingsDialog.SettingsName", 5000)


# Under the modal dialog: the action's name, its call, and the reason's words.
MODAL_CASES = [
    ("click a button", lambda app: app.mouseLeftClick("MainWindow.OkButton", wait=0)),
    ("click a line edit", lambda app: app.mouseLeftClick("MainWindow.NameEdit", wait=0)),
    ("double-click", lambda app: app.mouseLeftDoubleClick("MainWindow.NameEdit", wait=0)),
    ("fill", lambda app: app.fill("MainWindow.NameEdit", "abc", wait=0)),
    ("click a tab", lambda app: app.mouseLeftClick("MainWindow.Pages", wait=0)),
    ("choose in a context menu",
     lambda app: app.contextMenuSelect("MainWindow.ContextArea", "Copy", wait=0)),
    ("drag between lists",
     lambda app: app.dragAndDrop("MainWindow.ClipList.Clip A", "MainWindow.BinList",
                                 {"x": 0, "y": 0}, False)),
    ("walk the menu bar", lambda app: app.menuBarSelect("MainWindow.MenuBar", "File.Save")),
]


@pytest.mark.parametrize("action", [c[1] for c in MODAL_CASES], ids=[c[0] for c in MODAL_CASES])
def test_an_action_under_a_modal_dialog_sends_nothing_and_names_the_dialog(obstacles, action):
    open_settings(obstacles)
    mark = log_mark(obstacles)
    with pytest.raises(vel_module.ActionFailed,
                       match=r'the window "Settings" \(modal\) blocks \w+ "MainWindow"'):
        action(obstacles)
    assert presses_and_keys(log_since(obstacles, mark)) == []
    assert obstacles.widgetProperty("SettingsDialog.SettingsName", "text") == ""
    assert obstacles.widgetProperty("MainWindow.NameEdit", "text") == ""


def test_the_auto_wait_waits_for_a_modal_dialog_to_go_and_fails_at_its_bound(obstacles):
    open_settings(obstacles)
    with pytest.raises(vel_module.ActionFailed,
                       match=r'within 300 ms: the window "Settings" \(modal\) blocks'):
        obstacles.mouseLeftClick("MainWindow.OkButton", wait=300)
    obstacles.mouseLeftClick("SettingsDialog.SettingsClose")
    # The dialog that closes by itself: the click waits for it and then acts.
    obstacles.mouseLeftClick("ObstacleWindow.OpenSettingsBriefly")
    assert obstacles.waitForWidget("SettingsDialog", 5000)
    mark = log_mark(obstacles)
    obstacles.mouseLeftClick("MainWindow.OkButton", wait=10000)
    after = log_since(obstacles, mark)
    assert "closed:SettingsDialog" in after and "clicked:OkButton" in after
    assert after.index("closed:SettingsDialog") < after.index("clicked:OkButton")


# An open popup, left by the step before, that the next click is not meant for.
POPUP_CASES = [
    ("a completer's list", lambda app: app.fill("ObstacleWindow.CompleterEdit", "al"),
     "CompleterPopup"),
    ("a combo box's list", lambda app: app.mouseLeftClick("MainWindow.Mode"), None),
]


@pytest.mark.parametrize("open_popup,popup_name", [c[1:] for c in POPUP_CASES],
                         ids=[c[0] for c in POPUP_CASES])
def test_a_click_elsewhere_first_closes_the_open_popup_then_reaches_its_target(
        obstacles, open_popup, popup_name):
    open_popup(obstacles)
    if popup_name:
        assert wait_until(lambda: obstacles.widgetProperty(popup_name, "visible", strict=False))
    mark = log_mark(obstacles)
    obstacles.mouseLeftClick("ObstacleWindow.ObstacleCheck", wait=0)
    after = log_since(obstacles, mark)
    assert "toggled:ObstacleCheck:on" in after
    assert obstacles.widgetProperty("ObstacleWindow.ObstacleCheck", "checked") is True
    assert [e for e in presses_and_keys(after) if e.startswith("press:")] == \
        ["press:ObstacleCheck"]


@pytest.mark.parametrize("name", ["ObstacleWindow.FoldEdit", "ObstacleWindow.DeepEdit"])
def test_a_field_below_the_fold_is_scrolled_into_view_and_filled(obstacles, name):
    obstacles.fill(name, "below the fold")
    assert obstacles.widgetProperty(name, "text") == "below the fold"


def test_a_check_box_below_the_fold_is_scrolled_into_view_and_clicked(obstacles):
    mark = log_mark(obstacles)
    obstacles.mouseLeftClick("ObstacleWindow.FoldCheck")
    assert obstacles.widgetProperty("ObstacleWindow.FoldCheck", "checked") is True
    assert presses_and_keys(log_since(obstacles, mark)) == ["press:FoldCheck"]


def test_keys_after_a_dialog_closed_reach_the_main_window_or_fail_never_true_for_nothing(
        obstacles):
    open_settings(obstacles)
    obstacles.mouseLeftClick("SettingsDialog.SettingsClose")
    assert wait_until(lambda: "closed:SettingsDialog" in log_since(obstacles, 0))
    mark = log_mark(obstacles)
    try:
        obstacles.keyAccel("Ctrl+S")
    except vel_module.ActionFailed as failure:
        assert "no window of the application has the keyboard focus" in str(failure)
        assert presses_and_keys(log_since(obstacles, mark)) == []
    else:
        assert wait_until(lambda: "triggered:Save" in log_since(obstacles, mark))


def test_an_item_wider_than_its_view_is_clicked_inside_the_view(obstacles):
    mark = log_mark(obstacles)
    obstacles.mouseLeftClick("ObstacleWindow.WideList.page 3")
    assert "clicked:WideList:page 3" in log_since(obstacles, mark)


def test_an_entry_wider_than_its_popup_is_chosen_inside_the_popup(obstacles):
    mark = log_mark(obstacles)
    obstacles.mouseLeftClick("ObstacleWindow.NarrowCombo.a long entry number two")
    assert "chose:NarrowCombo:a long entry number two" in log_since(obstacles, mark)
    assert obstacles.widgetProperty("ObstacleWindow.NarrowCombo", "currentText") == \
        "a long entry number two"
