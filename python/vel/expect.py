"""Expectations on a widget that retry until they hold or their bound passes:

    vel.expect(app, "MainWindow.NameEdit").to_have_text("hello")
    app.expect("LaterDialog").to_be_hidden(timeout=2000)

Each one is a single wait in the application (no polling over the socket); when it does not
hold in time it raises ExpectationFailed, an AssertionError that shows the last value seen and
the application's reason. Bounds are in milliseconds, as the toolkit's are.
"""

import re

# How long an expectation retries when it is given no bound, in milliseconds.
DEFAULT_EXPECT_MS = 5000


class ExpectationFailed(AssertionError):
    """An expectation did not hold within its bound: `last` is the value last seen, `reason`
    the application's sentence."""

    def __init__(self, name, expectation, timeout, last, reason):
        self.name = name
        self.expectation = expectation
        self.last = last
        self.reason = reason or ""
        text = f"expect({name!r}).{expectation} did not hold within {timeout} ms: last seen {last}"
        if self.reason:
            text += f"; {self.reason}"
        super().__init__(text)


class Expectation:
    """What `expect(app, name)` gives: matchers on the widget `name`."""

    def __init__(self, app, name, timeout=None):
        self.app = app
        self.name = name
        self.timeout = DEFAULT_EXPECT_MS if timeout is None else timeout

    def _bound(self, timeout):
        return int(self.timeout if timeout is None else timeout)

    def _wait(self, expectation, timeout, method, *params, last_seen=None):
        bound = self._bound(timeout)
        if self.app.call(method, self.name, *params, bound, strict=False,
                         timeout=self.app.call_bound(bound)) is True:
            return self
        reason = self.app.last_reason
        last = last_seen() if last_seen else self._last_seen(params)
        raise ExpectationFailed(self.name, expectation, bound, last, reason)

    def _last_seen(self, params):
        widget = self.app.call("fullyResolveNameToWidget", self.name, strict=False)
        if widget is None:
            # No widget has the name, but an item may (the reason says whether it is shown).
            text = self.app.call("widgetProperty", self.name, "text", strict=False)
            if text is None:
                return "no widget"
            if params and params[0] != "text":
                value = self.app.call("widgetProperty", self.name, params[0], strict=False)
                return f"the item {text!r}, {params[0]} = {value!r}"
            return f"the item {text!r}"
        if params:
            value = self.app.call("widgetProperty", self.name, params[0], strict=False)
            return f"{params[0]} = {value!r}"
        return f"visible = {widget['visible']}, enabled = {widget['enabled']}"

    def to_be_visible(self, timeout=None):
        return self._wait("to_be_visible()", timeout, "waitForWidget")

    def to_be_hidden(self, timeout=None):
        return self._wait("to_be_hidden()", timeout, "waitForWidgetGone")

    def to_be_enabled(self, timeout=None):
        return self._wait("to_be_enabled()", timeout, "waitForProperty", "enabled", True)

    def to_be_disabled(self, timeout=None):
        return self._wait("to_be_disabled()", timeout, "waitForProperty", "enabled", False)

    def to_have_text(self, text, timeout=None):
        """The widget's text equals `text`, or matches it when it is a compiled regex."""
        return self.to_have_property("text", text, timeout, f"to_have_text({text!r})")

    def to_have_property(self, prop, value, timeout=None, _expectation=None):
        """The property equals `value` (made into the property's type), or its text matches
        `value` when that is a compiled regular expression."""
        expectation = _expectation or f"to_have_property({prop!r}, {value!r})"
        if isinstance(value, re.Pattern):
            return self._wait(expectation, timeout, "waitForPropertyMatch", prop,
                              _qt_pattern(value))
        return self._wait(expectation, timeout, "waitForProperty", prop, value)

    def to_have_count(self, count, timeout=None):
        """The name has `count` visible targets: a last node that is a selector without [n]
        (`"Dialog.QCheckBox{checked=true}"`) counts each widget it matches; any other name
        has 1 or 0."""
        return self._wait(f"to_have_count({count!r})", timeout, "waitForWidgetCount",
                          int(count), last_seen=lambda: "count = %s" % self.app.call(
                              "widgetCount", self.name, strict=False))

    def to_match_screenshot(self, path, max_diff_pixels=0, threshold=None, mask=(), **options):
        """The grab of the widget (or window) matches the approved PNG at `path` (relative:
        from the test file's folder): at most `max_diff_pixels` pixels differ by more than
        `threshold` (a fraction of a channel's range) outside the `mask` (names or screen
        rectangles). Otherwise raises SnapshotMismatch with the count, and writes the actual,
        the approved and a diff image into the test's artifacts. Returns the count."""
        from .snapshot import DEFAULT_THRESHOLD, compare_screenshot
        return compare_screenshot(self.app, self.name, path, max_diff_pixels=max_diff_pixels,
                                  threshold=DEFAULT_THRESHOLD if threshold is None else threshold,
                                  mask=mask, **options)


def _qt_pattern(pattern):
    """A Python pattern as the application's regular expressions read it: the flags inline."""
    flags = ""
    if pattern.flags & re.IGNORECASE:
        flags += "i"
    if pattern.flags & re.MULTILINE:
        flags += "m"
    if pattern.flags & re.DOTALL:
        flags += "s"
    return (f"(?{flags})" if flags else "") + pattern.pattern


def expect(app, name, timeout=None):
    """Expectations on the widget `name` of the application `app` (a vel Client)."""
    return Expectation(app, name, timeout)
