"""Items named by their texts on the sample application through the socket: a table read as
rows and cells, a tab chosen, a combo entry chosen, a list item dragged, each checked by what the
application shows."""

from conftest import event_log, wait_until


def logged(app, event):
    return wait_until(lambda: event in event_log(app))


def test_views_are_read_as_arrays_of_texts(vel):
    assert vel.itemTexts("MainWindow.Entries") == {
        "rows": [["MyBank", "alice"], ["Mail", "bob"], ["Shop", "eve"]], "more": 0}
    assert vel.itemTexts("MainWindow.Entries.Mail") == {"rows": [["Mail", "bob"]], "more": 0}
    assert vel.itemTexts("MainWindow.Mode") == {
        "rows": [["Fast"], ["Medium"], ["Slow"]], "more": 0}
    assert vel.itemTexts("MainWindow.Pages") == {"rows": [["General"], ["Advanced"]], "more": 0}
    assert vel.itemTexts("MainWindow.ClipList")["rows"][0] == ["Clip A"]
    assert vel.itemTexts("MainWindow.ShotTree.Shots") == {
        "rows": [["Seq 1"], ["Seq 2"]], "more": 0}
    assert vel.itemTexts("MainWindow.'Apply'", strict=False) is None
    assert "is no view" in vel.lastFailureReason()
    assert vel.itemTexts("MainWindow.Entries.Nobody", strict=False) is None
    assert vel.widgetProperty("MainWindow.Entries.MyBank.Username", "text") == "alice"


def test_items_are_clicked_chosen_and_dragged_by_their_texts(vel):
    assert vel.mouseLeftClick("MainWindow.Entries.#2,1") is True
    assert logged(vel, "cell:eve")
    assert vel.mouseLeftClick("MainWindow.Pages.Advanced") is True
    assert logged(vel, "tab:Advanced")
    assert vel.waitForProperty("MainWindow.Pages.Advanced", "current", True, 5000) is True
    assert vel.mouseLeftClick("MainWindow.Mode.Medium") is True
    assert logged(vel, "combo:Medium")
    assert vel.widgetProperty("MainWindow.Mode", "currentText") == "Medium"
    vel.dragAndDrop("MainWindow.ClipList.Clip C", "MainWindow.BinList", {"x": 0, "y": 0}, False)
    assert logged(vel, "dropped:Clip C")


def test_the_geometry_of_a_target_is_the_widgets_or_the_items_own(vel):
    table = vel.targetGeometry("MainWindow.Entries")
    cell = vel.targetGeometry("MainWindow.Entries.Mail.Username")
    row = vel.targetGeometry("MainWindow.Entries.Mail")
    for rect in (cell, row):
        assert table["x"] <= rect["x"] and rect["x"] + rect["width"] <= table["x"] + table["width"]
        assert table["y"] < rect["y"] and rect["y"] + rect["height"] <= table["y"] + table["height"]
        assert 0 < rect["height"] < table["height"] // 3
    assert cell["x"] > row["x"], (cell, row)  # the second column's cell, the row's first cell
    # What the pointer operations aim at is the middle of that rectangle.
    aim = vel.find("MainWindow.Entries.Mail.Username")
    assert (aim["x"], aim["y"]) == (cell["x"] + (cell["width"] - 1) // 2,
                                    cell["y"] + (cell["height"] - 1) // 2)
    assert vel.targetGeometry("MainWindow.Entries.Nobody", strict=False) is None
    assert 'node "Nobody" matched nothing' in vel.last_reason
