"""The sample application with its items window (--items): a table whose first column is hidden
(HiddenFirstTable), one with moved header sections (MovedTable), a tree view drawn as a table
with a context menu of unnamed actions and an "Open With" sub-menu (EntryTree), file names with
dots (FileList), spin boxes with a suffix and a prefix (RateSpin, PriceSpin), a 1,000-row model
behind a sort proxy (FlatView), texts holding '%' (PercentLabel, PercentEdit) and empty or
missing cells (EmptyCells). Its clicks, context menus and chosen actions go into the main
window's event log ("clicked:<view>:<text>", "contextMenu:EntryTree", "triggered:<action>").

A test module takes the fixture with `from items_support import items_app`."""

import pytest

from obstacles_support import launch_with_argument

ITEMS_ARGUMENT = "--items"


@pytest.fixture
def items_app(sample_app_argv, request):
    """The sample application with its items window, as a connected client."""
    with launch_with_argument(sample_app_argv, request.config, ITEMS_ARGUMENT) as app:
        yield app
