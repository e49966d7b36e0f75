#include "Vel_AutomationMethods.h"

#include "Vel_AutomationDrags.h"
#include "Vel_AutomationRequests.h"

#include "Vel_Accelerators.h"
#include "Vel_Actionability.h"
#include "Vel_ActivateWindow.h"
#include "Vel_FailureReason.h"
#include "Vel_Fill.h"
#include "Vel_HierarchyNames.h"
#include "Vel_Inspector.h"
#include "Vel_ItemTexts.h"
#include "Vel_KeyOperations.h"
#include "Vel_KeySequence.h"
#include "Vel_KeyboardDevice.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_Recorder.h"
#include "Vel_Scheduling.h"
#include "Vel_Settle.h"
#include "Vel_TargetGeometry.h"
#include "Vel_TreeOperations.h"
#include "Vel_Waits.h"
#include "Vel_WidgetAddressing.h"
#include "Vel_WidgetCount.h"

#include "Rox_NameEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>

namespace {

using namespace Vel_Automation;
using Vel_Toolkit::MouseButton;

// What a client checks first; raised when a method changes its meaning.
const int kProtocolVersion = 1;

// The bounds of counts and times over the socket, so that no request holds the testing task (and
// every other client) for long. The C++ functions take any value.
// The longest wait or activation, in milliseconds: ten minutes.
const qint64 kMaxWaitMs = qint64{10} * 60 * 1000;
// How long an action waits for its target when the client gives no bound.
const int kDefaultActionWaitMs = 5000;
// Rounds of the event loop one yieldToTaskScheduler request may take (a round is microseconds).
const qint64 kMaxYields = 100000;
// Key presses one keyDelete request may make.
const qint64 kMaxKeyRepeats = 10000;
// Clicks one mouseClick request may make.
const qint64 kMaxClickCount = 100;

QJsonValue version() {
    return QJsonObject{{"protocol", kProtocolVersion},
                       {"toolkit", QStringLiteral(VEL_TOOLKIT_VERSION)}};
}

QJsonValue describeMethods() {
    return Vel_AutomationMethods::standard().describe();
}

bool cancelledWait(const char* operation, const QString& name);

// A name written wrong (a node shaped as a selector that does not read as one) that finds nothing
// at the first look finds nothing later either: a wait on it ends there.
bool malformedName(const QString& name) {
    return Rox_NameEngine::malformation(Rox_NameEngine::parse(name, true)).found();
}

const char kNeverComes[] = "the name is not valid, so nothing can come: ";

// Whether `name` can take an action now, by the same check as the action's own: a visible,
// enabled target that no modal window blocks and no other window or widget covers at the point
// the action aims at. An open popup elsewhere and a field below the fold count as ready: the
// action closes the one and scrolls the other into view, as a person would. Otherwise
// `missing` says what is in the way.
bool actionable(const QString& name, QString& missing) {
    QString whyNot;
    const Rox_PointOfInterest poi = Vel_Toolkit::Detail::findTarget(name, nullptr, &whyNot);
    QWidget* widget = poi.getWidget();
    if (!widget) {
        missing = "no visible target: " + whyNot;
        return false;
    }
    using Vel_Toolkit::Detail::Obstacle;
    const Vel_Toolkit::Detail::Actionability found = Vel_Toolkit::Detail::actionability(
        widget, poi.getScreenCoordinates(), Vel_Toolkit::Detail::ActionKind::Pointer);
    if (found.ok() || found.obstacle == Obstacle::Popup || found.obstacle == Obstacle::OutOfView)
        return true;
    missing = found.reason;
    return false;
}

// True once `name` can take an action, bounded; the reason names what was still missing. Ends at
// once when the client has given up.
bool waitForActionable(const QString& name, int timeoutMs) {
    QString missing;
    const bool wrong = malformedName(name);
    const bool ready = Vel_Toolkit::Detail::waitUntil(
        [&] { return actionable(name, missing) || requestCancelled(); }, wrong ? 0 : timeoutMs);
    if (requestCancelled())
        return cancelledWait("waitForActionable", name);
    if (ready || actionable(name, missing)) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    if (wrong && !Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr).getWidget())
        return Vel_Toolkit::Detail::fail("waitForActionable", name, kNeverComes + missing);
    return Vel_Toolkit::Detail::fail("waitForActionable", name,
                                     QString("not ready for an action within %1 ms: %2")
                                         .arg(QString::number(timeoutMs), missing));
}

// The toolkit's call gives no result: whether the window came to fill its screen is its reason.
bool maximizeMainWindow() {
    Vel_Toolkit::maximizeAppMainWindow();
    return Vel_Toolkit::lastFailureReason().isEmpty();
}

QJsonValue pngBase64(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return QJsonValue();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, "PNG"))
        return QJsonValue();
    return QString::fromLatin1(png.toBase64());
}

QJsonValue screenshotOfScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? pngBase64(screen->grabWindow(0)) : QJsonValue();
}

QJsonValue screenshotOfWidget(const QString& name) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget ? pngBase64(widget->grab()) : QJsonValue();
}

// The waits over the socket run in pieces of at most this many milliseconds: between two pieces
// the server sees whether the client has given up, so a cancelled wait ends at once.
const int kCancellationCheckMs = 50;

enum class Piece { Done, TimedOut, Failed };

// The failure of a wait whose client gave up on it; returns false.
bool cancelledWait(const char* operation, const QString& name) {
    const QString detail = QStringLiteral("cancelled: its client gave up on it");
    return name.isEmpty() ? Vel_Toolkit::Detail::fail(operation, detail)
                          : Vel_Toolkit::Detail::fail(operation, name, detail);
}

// The last piece's reason speaks of that piece's bound: it is made to speak of the whole one.
QString reboundReason(QString reason, int piece, int whole) {
    const QString pieceBound = QString(" %1 ms").arg(piece);
    const int at = reason.lastIndexOf(pieceBound);
    if (at >= 0)
        reason.replace(at, pieceBound.size(), QString(" %1 ms").arg(whole));
    return reason;
}

// Runs `wait` (a toolkit wait with a bound) in pieces until it is done, fails otherwise than by
// its bound, the whole bound has passed, or the request's client has given up.
template <class Wait>
bool waitInPieces(const char* operation, const QString& name, int timeoutMs, Wait wait) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = std::max(0, timeoutMs - static_cast<int>(clock.elapsed()));
        const int piece = std::min(left, kCancellationCheckMs);
        const Piece outcome = wait(piece);
        if (outcome == Piece::Done)
            return true;
        if (outcome == Piece::Failed)
            return false;
        if (requestCancelled())
            return cancelledWait(operation, name);
        if (left <= piece) {
            Vel_Toolkit::Detail::setFailureReason(
                reboundReason(Vel_Toolkit::lastFailureReason(), piece, timeoutMs));
            return false;
        }
    }
}

// One piece of a toolkit wait on a name. One that gives up before its bound has failed for
// another reason (a name that is not valid ends its wait after the first look): that ends the
// whole wait, which would otherwise ask again piece after piece.
template <class Wait> Piece namePiece(int piece, Wait wait) {
    QElapsedTimer clock;
    clock.start();
    if (wait(piece))
        return Piece::Done;
    return clock.elapsed() < piece ? Piece::Failed : Piece::TimedOut;
}

bool waitForWidgetCancellable(const QString& name, int timeoutMs) {
    return waitInPieces("waitForWidget", name, timeoutMs, [&](int piece) {
        return namePiece(piece, [&](int bound) { return Vel_Toolkit::waitForWidget(name, bound); });
    });
}

bool waitForWidgetGoneCancellable(const QString& name, int timeoutMs) {
    return waitInPieces("waitForWidgetGone", name, timeoutMs, [&](int piece) {
        return namePiece(piece,
                         [&](int bound) { return Vel_Toolkit::waitForWidgetGone(name, bound); });
    });
}

bool waitForWidgetCountCancellable(const QString& name, int count, int timeoutMs) {
    return waitInPieces("waitForWidgetCount", name, timeoutMs, [&](int piece) {
        const bool done = Vel_Toolkit::waitForWidgetCount(name, count, piece);
        if (done)
            return Piece::Done;
        // A count out of range or no name fails at once, whatever the bound.
        return count < 0 || count > Vel_Toolkit::kMaxCountedTargets || name.isEmpty()
                   ? Piece::Failed
                   : Piece::TimedOut;
    });
}

// The value arrives as JSON: it is made into the property's own type before it is compared.
bool waitForPropertyValue(const QString& name, const char* property, const QJsonValue& value,
                          int timeoutMs) {
    if (!property || !*property)
        return Vel_Toolkit::waitForProperty(name, property, QVariant(), 0);
    return waitInPieces("waitForProperty", name, timeoutMs, [&](int piece) {
        const QVariant current = Vel_Toolkit::widgetProperty(name, property);
        const QVariant wanted =
            jsonToVariant(value, current.isValid() ? current.userType() : QMetaType::UnknownType);
        return namePiece(piece, [&](int bound) {
            return Vel_Toolkit::waitForProperty(name, property, wanted, bound);
        });
    });
}

// True as soon as the property's text form matches `pattern` (a regular expression, searched
// anywhere in the text).
bool waitForPropertyMatch(const QString& name, const char* property, const QString& pattern,
                          int timeoutMs) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return Vel_Toolkit::Detail::fail("waitForPropertyMatch", name,
                                         "the pattern is not valid: " + expression.errorString());
    QVariant last;
    // A list of texts is matched as its lines.
    const auto textOf = [](const QVariant& value) {
        return value.userType() == QMetaType::QStringList ? value.toStringList().join('\n')
                                                          : value.toString();
    };
    const auto matches = [&] {
        last = Vel_Toolkit::widgetProperty(name, property);
        return last.isValid() && expression.match(textOf(last)).hasMatch();
    };
    const bool wrong =
        malformedName(name) && !Vel_Toolkit::widgetProperty(name, property).isValid();
    const bool matched = Vel_Toolkit::Detail::waitUntil(
        [&] { return matches() || requestCancelled(); }, wrong ? 0 : timeoutMs);
    if (requestCancelled())
        return cancelledWait("waitForPropertyMatch", name);
    if (matched || matches()) {
        Vel_Toolkit::Detail::clearFailureReason();
        return true;
    }
    QString whyNot;
    if (wrong && !last.isValid() && !Vel_Toolkit::Detail::resolveNameToWidget(name, &whyNot))
        return Vel_Toolkit::Detail::fail("waitForPropertyMatch", name, kNeverComes + whyNot);
    return Vel_Toolkit::Detail::fail(
        "waitForPropertyMatch", name,
        QString("property %1 was %2 after %3 ms, which does not match /%4/")
            .arg(Vel_Toolkit::Detail::quoted(QString::fromUtf8(property)),
                 Vel_Toolkit::Detail::describeValue(last), QString::number(timeoutMs), pattern));
}

// A name, or null where the inspector found none (lastFailureReason says why).
QJsonValue nameOrNull(const QString& name) {
    return name.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
}

// A name that resolves to nothing keeps the resolution's reason.
QJsonValue hierarchyNameOfName(const QString& name) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget ? nameOrNull(Vel_Toolkit::hierarchyNameOf(widget)) : QJsonValue(QJsonValue::Null);
}

QJsonValue nameAtPoint(int x, int y) {
    return nameOrNull(Vel_Toolkit::nameAt(x, y));
}

// In pieces, as the waits are: a pick whose client gave up ends at once. A press is never lost
// between two pieces: no event is handled in between.
QJsonValue pickedName(int timeoutMs) {
    if (timeoutMs < 0 || timeoutMs > Vel_Toolkit::kMaxPickTimeoutMs)
        return nameOrNull(Vel_Toolkit::pickWidget(timeoutMs));
    QString picked;
    waitInPieces("pickWidget", QString(), timeoutMs, [&](int piece) {
        QString reason;
        picked = Vel_Toolkit::pickWidget(piece, reason);
        if (!picked.isNull())
            return Piece::Done;
        return reason.contains("no mouse button was pressed") ? Piece::TimedOut : Piece::Failed;
    });
    return nameOrNull(picked);
}

QJsonValue parseNode(const QString& name) {
    QString node;
    QString remaining;
    const bool parsed = Vel_Toolkit::parseHierarchyNode(name, node, remaining);
    return QJsonObject{{"result", parsed}, {"node", node}, {"remainingName", remaining}};
}

QJsonValue findByName(const QString& name) {
    const Rox_PointOfInterest poi = Vel_Toolkit::find(name, nullptr);
    if (!poi.getWidget())
        return QJsonValue();
    const QPoint point = poi.getScreenCoordinates();
    return QJsonObject{
        {"x", point.x()}, {"y", point.y()}, {"widget", widgetToJson(poi.getWidget())}};
}

QJsonValue targetGeometryOf(const QString& name) {
    const QRect rect = Vel_Toolkit::targetGeometry(name);
    if (!rect.isValid())
        return QJsonValue();
    return QJsonObject{
        {"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

VirtualKeyEntry virtualKeyOf(Qt::Key key, bool keypad) {
    return lookupVirtualKey(key, keypad);
}

// The devices' own operations, without the settles of the key and pointer functions; a
// callback cannot come over the socket, so none is given.
bool keyboardPress(Qt::Key key, bool keypad, bool capsLockToggled) {
    return Vel_KeyboardDevice::keyboard().press(key, keypad, capsLockToggled);
}
bool keyboardRelease(Qt::Key key, bool keypad, bool capsLockToggled) {
    return Vel_KeyboardDevice::keyboard().release(key, keypad, capsLockToggled);
}
bool keyboardType(const QString& text, bool keypad) {
    return Vel_KeyboardDevice::keyboard().type(text, keypad, boost::function<void()>());
}
bool mouseDevicePress(MouseButton button) {
    return Vel_MouseDevice::mouse().press(button);
}
bool mouseDeviceRelease(MouseButton button) {
    return Vel_MouseDevice::mouse().release(button);
}
bool mouseDeviceMove(const QPoint& point) {
    return Vel_MouseDevice::mouse().move(point);
}
// A walk is bounded by the screens: both ends are on one (checked as the parameters are read).
bool mouseDeviceWalk(const ScreenPoint& from, const ScreenPoint& to, bool processEvents) {
    return Vel_MouseDevice::mouse().walk(from.point, to.point, boost::function<void()>(),
                                         processEvents);
}

bool mousePressOnName(const QString& name, MouseButton button) {
    return Vel_Toolkit::mousePress(Vel_Toolkit::find(name, nullptr), button);
}

// The rows as arrays of texts, and how many were left out; null when the name holds no items.
QJsonValue itemTextsOf(const QString& name) {
    int more = 0;
    const QVector<QStringList> rows = Vel_Toolkit::itemTexts(name, &more);
    if (!Vel_Toolkit::lastFailureReason().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonArray array;
    for (const QStringList& row : rows)
        array.append(QJsonArray::fromStringList(row));
    return QJsonObject{{"rows", array}, {"more", more}};
}

using P = Parameter;

Vel_AutomationMethods makeStandard() {
    const QJsonValue noPoint = QJsonObject{{"x", 0}, {"y", 0}};
    Vel_AutomationMethods m;
    m.setFamily("protocol");
    m.add("version", &version, {}, "{'protocol': n, 'toolkit': version} of the server.",
          Failure::Never);
    m.add("methods", &describeMethods, {},
          "Every method with its parameters (name, type, default, bound), result and summary.",
          Failure::Never);
    m.add("screenshot", &screenshotOfScreen, {}, "A PNG (base64 text) of the primary screen.",
          Failure::Null);
    m.add("screenshot", &screenshotOfWidget, {"name"}, "A PNG (base64 text) of the widget `name`.",
          Failure::Null);

    // devices: Class.function
    m.setFamily("devices");
    m.add("Vel_KeyboardDevice.press", &keyboardPress,
          {"key", {"keypad", false}, {"caps_lock_toggled", false}},
          "Key-down of `key` on the keyboard device.");
    m.add("Vel_KeyboardDevice.release", &keyboardRelease,
          {"key", {"keypad", false}, {"caps_lock_toggled", false}},
          "Key-up of `key` on the keyboard device.");
    m.add("Vel_KeyboardDevice.type", &keyboardType, {"text", {"keypad", false}},
          "Press and release every character of `text`.");
    m.add("Vel_MouseDevice.press", &mouseDevicePress, {"button"},
          "Press 'left', 'middle' or 'right'.");
    m.add("Vel_MouseDevice.release", &mouseDeviceRelease, {"button"}, "Release a button.");
    m.add("Vel_MouseDevice.move", &mouseDeviceMove, {"point"},
          "Move the pointer to {'x': .., 'y': ..}.");
    m.add("Vel_MouseDevice.walk", &mouseDeviceWalk, {"from_point", "to_point", "process_events"},
          "Move in steps of at most 10 pixels, never sending `from_point`; both points on a "
          "screen.");

    m.setFamily("keyboard");
    m.add("lookupVirtualKey", &virtualKeyOf, {"key", {"keypad", false}},
          "The US-keyboard virtual key of a Qt key: {'virtualKey': n, 'needsShift': bool}; "
          "virtualKey 0 means the key is sent as a Unicode character.");
    m.add("keyPress", &Vel_Toolkit::keyPress, {"key", {"keypad", false}},
          "Press a key (a Qt key name such as 'Key_F5', or its value).");
    m.add("keyRelease", &Vel_Toolkit::keyRelease, {"key", {"keypad", false}},
          "Release a key pressed with keyPress.");
    m.add("keyPressAndRelease", &Vel_Toolkit::keyPressAndRelease, {"key", {"keypad", false}},
          "Press and release a key, then settle.");
    m.add("keyDelete", &Vel_Toolkit::keyDelete, {P::bounded("count", kMaxKeyRepeats)},
          "Press Delete `count` times.");
    m.add("keyType", &Vel_Toolkit::keyType, {"text", {"keypad", false}},
          "Type `text` with real key events (Unicode included); does not settle.");
    m.add("keyAccel", &Vel_Toolkit::keyAccel, {"accelerator"},
          "Type an accelerator written as text: 'Ctrl+s', 'Shift+Alt+x'.");
    m.add("keySequence", &Vel_Toolkit::keySequence, {"sequence"},
          "Press key combinations with named keys: 'Alt+Return', 'Ctrl+Shift+F5', "
          "'Ctrl+K, Ctrl+C'; an unknown key name sends nothing.");
    m.add("fill", &Vel_Toolkit::fill, {"name", "text"},
          "Click the field `name`, select all, type `text` as one burst and check that the "
          "field shows exactly `text`.");
    m.add("typeWithModifiers", &Vel_Toolkit::typeWithModifiers,
          {"text", "modifiers", {"keypad", false}},
          "Type `text` with modifiers held: a list such as ['Shift', 'Control'] or the flags' "
          "value.");

    // pointer: by hierarchy name where the C++ function takes a point of interest
    m.setFamily("pointer");
    m.add<bool, const QString&>("mouseMove", &Vel_Toolkit::mouseMove, {"name"},
                                "Move the pointer onto the widget `name` (a hierarchy name).");
    m.add("AMouseMove", &Vel_Toolkit::AMouseMove, {"point"},
          "Move the pointer to a screen point {'x': .., 'y': ..}.");
    m.add<bool, const QString&, MouseButton, short>(
        "mouseClick", &Vel_Toolkit::mouseClick,
        {"name", {"button", "left"}, {"count", 1, kMaxClickCount}},
        "Click `count` times with 'left', 'middle' or 'right' on the widget `name`.");
    m.add("AMouseClick", &Vel_Toolkit::AMouseClick,
          {"point", {"button", "left"}, {"count", 1, kMaxClickCount}}, "Click at a screen point.");
    m.add<bool, const QString&, MouseButton>("mouseDoubleClick", &Vel_Toolkit::mouseDoubleClick,
                                             {"name", {"button", "left"}},
                                             "Double-click on the widget `name`.");
    m.add("mousePress", &mousePressOnName, {"name", {"button", "left"}},
          "Press a button on the widget `name`; it stays down until mouseRelease.");
    m.add("mouseRelease", &Vel_Toolkit::mouseRelease, {{"button", "left"}},
          "Release a button pressed with mousePress.");
    m.add("mouseLeftClick", &Vel_Toolkit::mouseLeftClick, {"name"},
          "Left-click on the widget `name`, then settle.");
    m.add("mouseRightClick", &Vel_Toolkit::mouseRightClick, {"name"},
          "Right-click on the widget `name`, then settle.");
    m.add("mouseLeftDoubleClick", &Vel_Toolkit::mouseLeftDoubleClick, {"name"},
          "Left double-click on the widget `name`.");
    m.add("mouseRightDoubleClick", &Vel_Toolkit::mouseRightDoubleClick, {"name"},
          "Right double-click on the widget `name`.");
    m.add("revealWidget", &Vel_Toolkit::revealWidget, {"name"},
          "Click the reveal button `name` unless its panel is already revealed.");

    // drag and drop, each made by a worker while the testing task yields: the application's drag
    // loop cannot hold them. False, with the reason, when a name finds nothing, the press would
    // not land, or a drag the application made was not dropped where asked.
    m.setFamily("drag and drop");
    m.add("dragAndDrop", &dragPoints, {"from_point", "to_point", {"smoothly", false}},
          "Drag with the left button from one screen point to another; false when a drag the "
          "application made was dropped nowhere.");
    m.add("dragAndDrop", &dragNames,
          {"name", "destination_name", {"offset", noPoint}, {"smoothly", false}},
          "Drag from the widget `name` to `destination_name`, `offset` from its centre; false "
          "when a name finds nothing or the destination took no drop.");
    m.add("dragAndDrop", &dragNameByOffset, {"name", "offset", {"smoothly", false}},
          "Drag the widget `name` by `offset`; false when it finds nothing or a drag the "
          "application made was dropped nowhere.");
    m.add("dragAndDropSmoothly", &dragNamesSmoothly, {"name", "destination_name"},
          "Drag from one widget to another, pacing the travel; false as dragAndDrop.");

    m.setFamily("widget addressing");
    m.add("parseHierarchyNode", &parseNode, {"name"},
          "Split a hierarchy name: {'result': bool, 'node': first node, 'remainingName': rest}.",
          Failure::Never);
    m.add<QWidget*, const QString&>(
        "fullyResolveNameToWidget", &Vel_Toolkit::fullyResolveNameToWidget, {"name"},
        "The widget `name` addresses as {'objectName', 'className', 'visible', 'enabled'}.");
    m.add("find", &findByName, {"name"},
          "The point of interest of a visible widget: {'x', 'y', 'widget'}.", Failure::Null);
    m.add("targetGeometry", &targetGeometryOf, {"name"},
          "The screen rectangle of the visible target `name` gives (a widget, an item, a menu "
          "item): {'x', 'y', 'width', 'height'}.",
          Failure::Null);
    m.add("maximizeAppMainWindow", &maximizeMainWindow, {},
          "Show the main window maximised; false when it did not fill its screen (no window "
          "manager on the display).");
    m.add("activateWindow", &Vel_Toolkit::activateWindow,
          {"name", {"timeout_ms", Vel_Toolkit::kDefaultActivationTimeoutMs, kMaxWaitMs}},
          "Raise and activate a top-level window (object name, title or a name inside it) and "
          "wait until it is active.");
    m.add("widgetProperty", &Vel_Toolkit::widgetProperty, {"name", "property"},
          "A Qt property of the widget `name`, as JSON; null when there is no such widget or "
          "property.",
          Failure::Null);

    m.setFamily("reasons and waits");
    m.add("lastFailureReason", &Vel_Toolkit::lastFailureReason, {},
          "Why this client's last failed call failed, one sentence; empty after a success.",
          Failure::Never);
    m.add("waitForWidget", &waitForWidgetCancellable,
          {"name", {"timeout_ms", Vel_Toolkit::kDefaultWaitTimeoutMs, kMaxWaitMs}},
          "True as soon as `name` finds a visible widget (or menu item, tree expander).");
    m.add("waitForWidgetGone", &waitForWidgetGoneCancellable,
          {"name", {"timeout_ms", Vel_Toolkit::kDefaultWaitTimeoutMs, kMaxWaitMs}},
          "True as soon as no visible widget has that name.");
    m.add("widgetCount", &Vel_Toolkit::widgetCount, {"name"},
          "How many visible targets `name` has: a last node that is a selector without [n] "
          "counts each of [0], [1], ...; any other name 1 or 0 (at most 1000).",
          Failure::Never);
    m.add("waitForWidgetCount", &waitForWidgetCountCancellable,
          {"name",
           P::bounded("count", Vel_Toolkit::kMaxCountedTargets),
           {"timeout_ms", Vel_Toolkit::kDefaultWaitTimeoutMs, kMaxWaitMs}},
          "True as soon as widgetCount(name) equals `count`.");
    m.add("waitForActionable", &waitForActionable,
          {"name", {"timeout_ms", kDefaultActionWaitMs, kMaxWaitMs}},
          "True as soon as `name` has a visible, enabled target that nothing covers: what an "
          "action on it waits for first.");
    m.add("waitForPropertyMatch", &waitForPropertyMatch,
          {"name",
           "property",
           "pattern",
           {"timeout_ms", Vel_Toolkit::kDefaultWaitTimeoutMs, kMaxWaitMs}},
          "True as soon as the text form of the widget's property (a list of texts as its "
          "lines) matches the regular expression `pattern` (searched anywhere).");
    m.add("waitForProperty", &waitForPropertyValue,
          {"name",
           "property",
           "value",
           {"timeout_ms", Vel_Toolkit::kDefaultWaitTimeoutMs, kMaxWaitMs}},
          "True as soon as the widget's property equals `value` (made into the property's "
          "type).");

    // inspector: a widget is given by a hierarchy name of its own
    m.setFamily("inspector");
    m.add("hierarchyNameOf", &hierarchyNameOfName, {"name"},
          "The shortest hierarchy name of the widget `name` addresses, checked to resolve back.",
          Failure::Null);
    m.add("widgetTree", &Vel_Toolkit::widgetTreeData, {},
          "Every window with its widgets: class, objectName, buttonText, geometry (screen), "
          "visible, enabled, focus, name, reason, children, items (bounded per widget; each "
          "with kind, text, name, reason, children, itemsLeftOut), itemsLeftOut, menuBar.");
    m.add("widgetTreeData", &Vel_Toolkit::widgetTreeData, {}, "The same as widgetTree.");
    m.add("nameAt", &nameAtPoint, {"x", "y"},
          "The name of the widget at a screen point (or of the nearest named one above it).",
          Failure::Null);
    m.add("pickWidget", &pickedName, {P::bounded("timeout_ms", Vel_Toolkit::kMaxPickTimeoutMs)},
          "Wait for a person's click in the application, swallow it, and return the clicked "
          "widget's name.",
          Failure::Null);

    // recorder: steps as data
    m.setFamily("recorder");
    m.add("startRecording", &Vel_Toolkit::startRecording, {},
          "Start recording what a person does in the application as steps (a fresh recording).");
    m.add("stopRecording", &Vel_Toolkit::stopRecordingData, {},
          "Stop recording; the steps: [{'function', 'arguments', 'comment', 'call'}, ...].");
    m.add("recordedSteps", static_cast<QVariantList (*)()>(&Vel_Toolkit::recordedStepsData), {},
          "The steps recorded so far; recording goes on.");
    m.add("isRecording", &Vel_Toolkit::isRecording, {}, "Whether a recording is on.",
          Failure::Never);

    m.setFamily("menus");
    m.add("menuBarSelect", &Vel_Toolkit::menuBarSelect, {"menu_bar", "path"},
          "Select 'File.Export.Image.PNG' in the menu bar `menu_bar` by clicking through it.");
    m.add("subMenuBarSelect", &Vel_Toolkit::subMenuBarSelect, {"path"},
          "Trigger a menu item by its path without opening the menus; 0, or a negative code.",
          Failure::Negative);
    m.add("contextMenuSelect", &Vel_Toolkit::contextMenuSelect, {"target", "item"},
          "Right-click `target` and choose `item` of the context menu.");
    m.add("isMenuBarItemEnabled", &Vel_Toolkit::isMenuBarItemEnabled, {"menu_bar", "path"},
          "'True', 'False' or an error text.", Failure::StateText);
    m.add("IsMenuBarItemChecked", &Vel_Toolkit::IsMenuBarItemChecked, {"menu_bar", "path"},
          "'True', 'False' or an error text.", Failure::StateText);
    m.add("checkEnabledStateOfMenuBarItems", &Vel_Toolkit::checkEnabledStateOfMenuBarItems,
          {"path", "items"},
          "Compare the enabled state of a menu's items with [[item, state], ...].");

    m.setFamily("trees");
    m.add("openTreeNode", &Vel_Toolkit::openTreeNode, {"tree", "node_path"},
          "Open the node at `node_path` (item texts joined by '.') and wait for its data.");
    m.add("openEachNodeInTreeHierarchy", &Vel_Toolkit::openEachNodeInTreeHierarchy,
          {"tree", "node_path"}, "Open every node along `node_path`, waiting for each one's data.");

    m.setFamily("scheduling");
    m.add("yieldToTaskScheduler", &Vel_Toolkit::yieldToTaskScheduler,
          {P::bounded("count", kMaxYields)},
          "Let the application run `count` rounds of its event loop.");
    m.add("isSlowdownFlagOn", &Vel_Toolkit::isSlowdownFlagOn, {},
          "Whether the slowdown test option is on.", Failure::Never);
    m.add("resumeTestingTask", &Vel_Toolkit::resumeTestingTask, {},
          "Make the testing task ready again.");

    m.setFamily("reading views");
    m.add("itemTexts", &itemTextsOf, {"name"},
          "The texts below a view or an item: {'rows': [[text, ...], ...], 'more': n}, each row "
          "the texts of its shown columns, at most 1000 rows with `more` counting the rest; None "
          "when `name` holds no items.",
          Failure::Null);
    return m;
}

} // namespace

namespace Vel_Automation {

const Vel_AutomationMethods& Vel_AutomationMethods::standard() {
    static const Vel_AutomationMethods* const table = new Vel_AutomationMethods(makeStandard());
    return *table;
}

void Vel_AutomationMethods::addOverload(const QString& name, const Description& description,
                                        Invoker invoker) {
    methods_[name].append(Overload{description, std::move(invoker)});
}

QStringList Vel_AutomationMethods::signatures(const QString& name) const {
    QStringList list;
    for (const Overload& overload : methods_.value(name))
        list << name + "(" + overload.description.types.join(", ") + ")";
    return list;
}

namespace {

const char* failureName(Failure failure) {
    switch (failure) {
    case Failure::False:
        return "false";
    case Failure::Negative:
        return "negative";
    case Failure::Null:
        return "null";
    case Failure::StateText:
        return "state text";
    case Failure::ByType:
    case Failure::Never:
        break;
    }
    return "never";
}

} // namespace

QJsonArray Vel_AutomationMethods::describe() const {
    QJsonArray all;
    for (auto it = methods_.constBegin(); it != methods_.constEnd(); ++it) {
        for (const Overload& overload : it.value()) {
            const Description& d = overload.description;
            QJsonArray parameters;
            for (int i = 0; i < d.parameters.size(); ++i) {
                QJsonObject parameter{{"name", d.parameters.at(i).name}, {"type", d.types.at(i)}};
                if (!d.parameters.at(i).defaultValue.isUndefined())
                    parameter.insert("default", d.parameters.at(i).defaultValue);
                if (d.parameters.at(i).maximum > 0)
                    parameter.insert("maximum", d.parameters.at(i).maximum);
                else if (d.types.at(i) == QLatin1String("text"))
                    parameter.insert("maximum", kMaxTextLength);
                parameters.append(parameter);
            }
            all.append(QJsonObject{{"name", it.key()},
                                   {"family", d.family},
                                   {"summary", d.summary},
                                   {"parameters", parameters},
                                   {"result", d.result},
                                   {"failure", QString::fromLatin1(failureName(d.failure))}});
        }
    }
    return all;
}

bool Vel_AutomationMethods::misfits(Misfit& misfit, const Parameter& parameter, const char* type,
                                    int index, const QString& why, bool overBound) {
    misfit.parameter = parameter.name;
    misfit.wanted = QString::fromLatin1(type);
    misfit.overBound = overBound;
    misfit.why = QString("parameter %1 (%2) %3").arg(index + 1).arg(parameter.name).arg(why);
    return false;
}

Vel_AutomationMethods::Outcome Vel_AutomationMethods::call(const QString& name,
                                                           const QJsonArray& params,
                                                           QJsonValue& result,
                                                           Misfit* misfit) const {
    const auto found = methods_.constFind(name);
    if (found == methods_.constEnd())
        return Outcome::UnknownMethod;
    // What to say when nothing fits: a value over its bound first (its types fit), else the
    // misfit of the only overload, else of the one that takes as many parameters as were given.
    Misfit chosen;
    int candidates = 0;
    for (const Overload& overload : found.value()) {
        Misfit attempt;
        if (overload.invoker(params, result, attempt))
            return Outcome::Done;
        const int arity = overload.description.parameters.size();
        const bool sameArity = arity == params.size();
        if (attempt.overBound || found.value().size() == 1 ||
            (sameArity && !chosen.overBound && candidates++ == 0))
            chosen = attempt;
        if (attempt.overBound)
            break;
    }
    if (misfit) {
        *misfit = chosen;
        if (chosen.why.isEmpty())
            misfit->why = "no overload takes these parameters";
    }
    return Outcome::WrongParameters;
}

} // namespace Vel_Automation
