#include "Vel_PointerOperations.h"

#include "Vel_Actionability.h"
#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_InputDelivery.h"
#include "Vel_InputTargets.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_Scheduling.h"
#include "Vel_ScreenPixels.h"
#include "Vel_Settle.h"
#include "Vel_Waits.h"
#include "Vel_WidgetAddressing.h"

#include "Rox_NameEngine.h"
#include "Rox_RevealButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QRegion>
#include <QStyleHints>
#include <QTabBar>
#include <QToolButton>

#include <cstdlib>

namespace {

using Vel_Toolkit::Detail::ItemOnGuiThread;

// Yields after each step of the slow walk to a target (slowdown option on).
constexpr int kSlowWalkStepYields = 2000;
// At most this many yields for the cursor to arrive: on a point of interest, on a screen point.
constexpr int kPointerWaitPasses = 10000;
constexpr int kScreenPointWaitPasses = 2000;
// How long a combo box's popup may take to open after its click.
constexpr int kComboPopupWaitMs = 5000;
// The most clicks on a tab bar's scroll button that bring one tab into view.
constexpr int kMaxTabScrollClicks = 100;

Vel_MouseDevice& device() {
    return Vel_MouseDevice::mouse();
}

// These functions also run on the worker of a threaded mouse action: widgets are looked at on
// the GUI thread only.

// A target by name: its point of interest, and the item when the name names one, which the
// press check holds the press to.
struct Aim {
    Rox_PointOfInterest poi;
    Vel_Toolkit::Detail::ItemOnGuiThread named;
    const ItemOnGuiThread* itemOrNull() const { return named.itemOrNull(); }
};

void aimAt(const QString& name, Aim& aim) {
    aim.poi = Vel_Toolkit::Detail::findOnGuiThread(name, nullptr, &aim.named);
}

// An open popup that a press on the target would only close is closed first, with Escape, as a
// person would (a completer's list left open by typing, a combo box's list). GUI thread only: the
// Escapes settle. True when something was closed.
bool closePopupOutside(const Rox_PointOfInterest& poi) {
    if (!Vel_Toolkit::Detail::isGuiThread() || !Vel_Toolkit::Detail::popupOutside(poi.getWidget()))
        return false;
    const QString reason = Vel_Toolkit::lastFailureReason();
    Vel_Toolkit::Detail::closePopups();
    Vel_Toolkit::Detail::setFailureReason(reason); // the Escapes' own reasons are not the call's
    return true;
}

// Before anything is sent to a point of interest: whether a press there can reach its widget as
// things stand (not blocked by a modal window, not behind an open popup, the point in the part
// that is in view, on a screen). When not, nothing is sent and the reason names what is in the
// way.
bool targetMayBeActedOn(const char* operation, const QString& name,
                        const Rox_PointOfInterest& poi) {
    closePopupOutside(poi);
    Vel_Toolkit::Detail::Actionability found;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        found = Vel_Toolkit::Detail::targetObstacle(poi.getWidget(), poi.getScreenCoordinates());
    });
    if (found.ok())
        return true;
    return Vel_Toolkit::Detail::fail(operation, name,
                                     QStringLiteral("nothing sent: ") + found.reason);
}

// For a target by name: a widget below the fold of its scroll areas is scrolled into view and
// looked up again; a widget that shows only a part of itself is aimed at the middle of that part.
// An item is brought into view by the name engine, and its point is its own.
void bringIntoView(const QString& name, Aim& aim) {
    bool scrolled = false;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        QWidget* widget = aim.poi.getWidget();
        if (!widget || aim.named.item.valid())
            return;
        const QRect shown = Vel_Toolkit::Detail::visiblePart(widget);
        if (!shown.contains(aim.poi.getScreenCoordinates()))
            scrolled = Vel_Toolkit::Detail::scrollIntoView(widget);
    });
    if (scrolled)
        aimAt(name, aim);
    // A window that the window manager is still placing is not yet where its widgets say.
    aim.poi = Vel_Toolkit::Detail::aimOnceTheWindowIsThere(aim.poi, [&] {
        aimAt(name, aim);
        return aim.poi;
    });
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        QWidget* widget = aim.poi.getWidget();
        if (!widget || aim.named.item.valid())
            return;
        const QRect shown = Vel_Toolkit::Detail::visiblePart(widget);
        if (!shown.isEmpty() && !shown.contains(aim.poi.getScreenCoordinates()))
            aim.poi = Rox_PointOfInterest(widget, shown.center());
    });
}

// With the slowdown option on, the pointer first walks to the target in small, paced steps.
void walkSlowlyTo(const QPoint& target) {
    device().walk(
        Vel_Toolkit::Detail::cursorPositionOnGuiThread(), target,
        [] { Vel_Toolkit::yieldToTaskScheduler(kSlowWalkStepYields); }, false);
}

bool moveTo(const QPoint& target, int maxWaitPasses, bool rereadEachPass) {
    // A point on no screen: the device refuses it with the reason, and nothing walks or waits
    // for a pointer that cannot get there.
    if (!Vel_ScreenPixels::onScreen(target, nullptr))
        return device().move(target);
    Vel_Toolkit::Detail::runOnGuiThread(&Vel_Toolkit::Detail::watchPointerArrivals);
    if (Vel_Toolkit::isSlowdownFlagOn())
        walkSlowlyTo(target);
    const bool moved = device().move(target);
    Vel_Toolkit::Detail::pointerWait(target, maxWaitPasses, rereadEachPass);
    return moved;
}

// How a reason names a point of interest: by its widget's object name.
QString poiName(const Rox_PointOfInterest& poi) {
    const QWidget* widget = poi.getWidget();
    return widget ? widget->objectName() : QString();
}

bool failNoWidget(const char* operation) {
    return Vel_Toolkit::Detail::fail(operation, QString(),
                                     QStringLiteral("the point of interest holds no widget (none "
                                                    "was found, or it was deleted since)"));
}

// The last press that a pointer operation of the GUI thread sent, for the one below.
struct LastPress {
    bool valid = false;
    QPoint at;
    Vel_MouseDevice::MouseButton button = Vel_MouseDevice::LeftButton;
    QElapsedTimer since;
};

LastPress& lastPress() {
    static LastPress press;
    return press;
}

// Right before a press of `button` at `target`, the pointer being there: an application takes a
// press as the second half of a double click when it comes within the double-click interval of
// the last press of the same button and the pointer has not been further than the double-click
// distance from that press's place since. A press at another place close by would be read so;
// the pointer first goes once beyond the distance and back, and the application sees it leave.
// Presses at the same place (the second of a double click) are left alone. GUI thread only:
// the worker of a threaded action presses for drags, and the style's hints are read here.
void separateFromLastPress(const QPoint& target, Vel_MouseDevice::MouseButton button) {
    if (!Vel_Toolkit::Detail::isGuiThread() || !qobject_cast<QGuiApplication*>(qApp))
        return;
    LastPress& last = lastPress();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int distance = hints->mouseDoubleClickDistance();
    const bool pairs = last.valid && last.button == button && last.at != target &&
                       last.since.elapsed() < hints->mouseDoubleClickInterval() &&
                       std::abs(last.at.x() - target.x()) <= distance &&
                       std::abs(last.at.y() - target.y()) <= distance;
    const QPoint previous = last.at;
    last = LastPress{true, target, button, QElapsedTimer()};
    last.since.start();
    if (!pairs)
        return;
    const int away = target.x() >= previous.x() ? distance + 1 : -(distance + 1);
    const QPoint aside(target.x() + away, target.y());
    if (device().move(aside)) {
        Vel_Toolkit::Detail::pointerWait(aside, kScreenPointWaitPasses, false);
        // The application must read the pointer there before it moves back: two motions read
        // together are one to Qt (the last), and the press would end a double click after all.
        Vel_Devices::awaitInjectedInputHandled();
    }
    if (device().move(target))
        Vel_Toolkit::Detail::pointerWait(target, kScreenPointWaitPasses, false);
}

// Press and release `count` times; nothing more after the first refusal.
bool clickButton(bool ok, const QPoint& at, Vel_MouseDevice::MouseButton button, int count) {
    for (int i = 0; i < count && ok; ++i) {
        separateFromLastPress(at, button);
        ok = device().press(button) && device().release(button);
    }
    return ok;
}

// Right before a press on a target: will it land there? If not, nothing is pressed and the
// reason names what is there instead. `buttonEvents`: what the application must have handled
// first (the clicks of the operation before this press).
bool pressWillReach(const char* operation, const Rox_PointOfInterest& poi, quint64 buttonEvents = 0,
                    const ItemOnGuiThread* item = nullptr) {
    QString whyNot;
    if (Vel_Toolkit::Detail::pressReachesTarget(poi.getWidget(), poi.getScreenCoordinates(),
                                                &whyNot, buttonEvents, item))
        return true;
    return Vel_Toolkit::Detail::fail(operation, QStringLiteral("no press: ") + whyNot);
}

// As clickButton, each press only once the check says it lands on the target.
bool clickTarget(const char* operation, bool ok, const Rox_PointOfInterest& poi,
                 Vel_MouseDevice::MouseButton button, int count,
                 const ItemOnGuiThread* item = nullptr) {
    if (!ok || count <= 0)
        return ok;
    const quint64 before = Vel_Toolkit::Detail::buttonEventsHandled();
    for (int i = 0; i < count && ok; ++i) {
        const quint64 handled = before + 2 * static_cast<quint64>(i); // press and release each
        separateFromLastPress(poi.getScreenCoordinates(), button);
        ok = pressWillReach(operation, poi, handled, item) && device().press(button) &&
             device().release(button);
    }
    return ok;
}

bool verticalTabs(const QTabBar* bar) {
    switch (bar->shape()) {
    case QTabBar::RoundedWest:
    case QTabBar::RoundedEast:
    case QTabBar::TriangularWest:
    case QTabBar::TriangularEast:
        return true;
    default:
        return false;
    }
}

// For a tab that its bar has scrolled (partly) out of view, the bar's scroll button that brings
// it in, as a person would click it; null for a tab in full view, or when the button that would
// is not there or is disabled (the bar is at its end). GUI thread only.
QToolButton* tabScrollButtonFor(const Rox_ItemNodes::Item& tab) {
    auto* bar = qobject_cast<QTabBar*>(tab.holder);
    if (!bar || tab.kind != Rox_ItemNodes::Kind::Tab || !tab.valid())
        return nullptr;
    QRegion shown(bar->rect());
    QToolButton* back = nullptr;
    QToolButton* forward = nullptr;
    for (QToolButton* button :
         bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible())
            continue;
        const Qt::ArrowType arrow = button->arrowType();
        if (arrow == Qt::LeftArrow || arrow == Qt::UpArrow)
            back = button;
        else if (arrow == Qt::RightArrow || arrow == Qt::DownArrow)
            forward = button;
        else
            continue;
        shown -= button->geometry();
    }
    const QRect rect = bar->tabRect(tab.tab);
    if ((!back && !forward) || rect.isEmpty() || (QRegion(rect) - shown).isEmpty())
        return nullptr;
    const QPoint middle = shown.boundingRect().center();
    const bool before =
        verticalTabs(bar) ? rect.center().y() < middle.y() : rect.center().x() < middle.x();
    QToolButton* button = before ? back : forward;
    return button && button->isEnabled() ? button : nullptr;
}

// A name of a combo box's entry: the box and the entry; no box for any other name.
struct ComboChoice {
    QPointer<QComboBox> combo;
    QPersistentModelIndex entry;
};

ComboChoice comboEntryOf(const QString& name) {
    ComboChoice choice;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        const Rox_NameEngine::Result found = Rox_NameEngine::resolve(
            Rox_NameEngine::parse(name, true), nullptr, Rox_NameEngine::finderSettings());
        if (found.kind == Rox_NameEngine::Result::Item &&
            found.item.kind == Rox_ItemNodes::Kind::ComboEntry) {
            choice.combo = static_cast<QComboBox*>(found.item.holder);
            choice.entry = found.item.index;
        }
    });
    return choice;
}

// The entry in the open popup, scrolled into view; no widget while the popup is closed.
Rox_PointOfInterest entryInPopup(const ComboChoice& choice) {
    Rox_PointOfInterest poi;
    Vel_Toolkit::Detail::runOnGuiThread([&] {
        if (!choice.combo || !choice.entry.isValid() || !choice.combo->view()->isVisible())
            return;
        Rox_ItemNodes::Item item;
        item.kind = Rox_ItemNodes::Kind::ComboEntry;
        item.holder = choice.combo;
        item.index = choice.entry;
        Rox_ItemNodes::reveal(item);
        const QRect rect = Rox_ItemNodes::globalRect(item);
        if (rect.isValid())
            poi = Rox_PointOfInterest(choice.combo->view()->viewport(), rect.center());
    });
    return poi;
}

bool popupOpen(const ComboChoice& choice) {
    bool open = false;
    Vel_Toolkit::Detail::runOnGuiThread(
        [&] { open = choice.combo && choice.combo->view()->isVisible(); });
    return open;
}

} // namespace

namespace Vel_Toolkit {

bool mouseMove(Rox_PointOfInterest poi) {
    if (!poi.getWidget())
        return failNoWidget("mouseMove");
    if (!targetMayBeActedOn("mouseMove", poiName(poi), poi))
        return false;
    return Detail::reportResult(moveTo(poi.getScreenCoordinates(), kPointerWaitPasses, false),
                                "mouseMove", poiName(poi), QStringLiteral("the move was refused"));
}

bool AMouseMove(QPoint point) {
    return Detail::reportResult(moveTo(point, kScreenPointWaitPasses, true), "AMouseMove",
                                QString::number(point.x()) + "," + QString::number(point.y()),
                                QStringLiteral("the move was refused"));
}

bool mouseMove(const QString& name) {
    Aim aim;
    aimAt(name, aim);
    if (!aim.poi.getWidget())
        return Detail::failBecauseOfLast("mouseMove", name, QStringLiteral("nothing was found"));
    bringIntoView(name, aim);
    const Rox_PointOfInterest& poi = aim.poi;
    return Detail::reportResult(mouseMove(poi), "mouseMove", name,
                                QStringLiteral("the move was refused"));
}

namespace {

bool clickAt(const Rox_PointOfInterest& poi, const ItemOnGuiThread* item, MouseButton button,
             short count) {
    bool result = false;
    const bool hadWidget = poi.getWidget() != nullptr;
    if (hadWidget && !targetMayBeActedOn("mouseClick", poiName(poi), poi)) {
        Detail::longSettle();
        return false;
    }
    if (hadWidget)
        result = clickTarget("mouseClick", mouseMove(poi), poi, button, count, item);
    Detail::longSettle();
    // Asked before the click: the click may delete the widget, and that is no failure.
    if (!hadWidget)
        return failNoWidget("mouseClick");
    return Detail::reportResult(result, "mouseClick", poiName(poi),
                                QStringLiteral("the click was refused"));
}

bool doubleClickAt(const Rox_PointOfInterest& poi, const ItemOnGuiThread* item,
                   MouseButton button) {
    if (!poi.getWidget())
        return failNoWidget("mouseDoubleClick");
    if (!targetMayBeActedOn("mouseDoubleClick", poiName(poi), poi))
        return false;
    const bool result = clickTarget("mouseDoubleClick", mouseMove(poi), poi, button, 2, item);
    Detail::longSettle();
    return Detail::reportResult(result, "mouseDoubleClick", poiName(poi),
                                QStringLiteral("the double-click was refused"));
}

// A tab scrolled out of its bar's view is brought in with the bar's scroll button, one click at
// a time, and looked up again after each: the aim is then at the tab as shown.
void revealTab(const QString& name, Aim& aim) {
    for (int clicks = 0;
         clicks < kMaxTabScrollClicks && aim.named.item.kind == Rox_ItemNodes::Kind::Tab;
         ++clicks) {
        Rox_PointOfInterest scroll;
        Detail::runOnGuiThread([&] {
            if (QToolButton* button = tabScrollButtonFor(aim.named.item))
                scroll = Rox_PointOfInterest(button, Rox_NameEngine::widgetPointOfInterest(button));
        });
        if (!scroll.getWidget() || !clickAt(scroll, nullptr, Vel_MouseDevice::LeftButton, 1))
            return;
        aimAt(name, aim);
    }
}

} // namespace

bool mouseClick(Rox_PointOfInterest poi, MouseButton button, short count) {
    return clickAt(poi, nullptr, button, count);
}

bool AMouseClick(QPoint point, MouseButton button, short count) {
    const bool result = clickButton(AMouseMove(point), point, button, count);
    Detail::settleRereadingFlag();
    return Detail::reportResult(result, "AMouseClick",
                                QString::number(point.x()) + "," + QString::number(point.y()),
                                QStringLiteral("the click was refused"));
}

bool mouseClick(const QString& name, MouseButton button, short count) {
    Aim aim;
    aimAt(name, aim);
    revealTab(name, aim);
    const Rox_PointOfInterest& poi = aim.poi;
    if (!poi.getWidget())
        return Detail::failBecauseOfLast("mouseClick", name, QStringLiteral("nothing was found"));
    bringIntoView(name, aim);
    // A combo box's entry: the box is clicked open, then the entry is clicked once in its popup.
    const ComboChoice choice =
        qobject_cast<QComboBox*>(poi.getWidget()) ? comboEntryOf(name) : ComboChoice();
    if (choice.combo) {
        if (!popupOpen(choice) && !mouseClick(poi, Vel_MouseDevice::LeftButton, 1))
            return Detail::failBecauseOfLast("mouseClick", name,
                                             QStringLiteral("the combo box did not open"));
        Rox_PointOfInterest entry;
        Detail::waitUntil(
            [&] {
                entry = entryInPopup(choice);
                return entry.getWidget() != nullptr;
            },
            kComboPopupWaitMs);
        if (!entry.getWidget())
            return Detail::fail("mouseClick", name,
                                QStringLiteral("the combo box's popup did not show the entry"));
        return Detail::reportResult(mouseClick(entry, button, 1), "mouseClick", name,
                                    QStringLiteral("the click was refused"));
    }
    return Detail::reportResult(clickAt(poi, aim.itemOrNull(), button, count), "mouseClick", name,
                                QStringLiteral("the click was refused"));
}

bool mouseDoubleClick(Rox_PointOfInterest poi, MouseButton button) {
    return doubleClickAt(poi, nullptr, button);
}

bool mouseDoubleClick(const QString& name, MouseButton button) {
    Aim aim;
    aimAt(name, aim);
    revealTab(name, aim);
    if (!aim.poi.getWidget())
        return Detail::failBecauseOfLast("mouseDoubleClick", name,
                                         QStringLiteral("nothing was found"));
    bringIntoView(name, aim);
    // Its popup closes on the first click, and the second would land on the box beneath.
    if (aim.named.item.kind == Rox_ItemNodes::Kind::ComboEntry)
        return Detail::fail("mouseDoubleClick", name,
                            QStringLiteral("a combo box's entry is chosen with one click; "
                                           "nothing was sent"));
    return Detail::reportResult(doubleClickAt(aim.poi, aim.itemOrNull(), button),
                                "mouseDoubleClick", name,
                                QStringLiteral("the double-click was refused"));
}

bool mousePress(Rox_PointOfInterest poi, MouseButton button) {
    if (!poi.getWidget())
        return failNoWidget("mousePress");
    if (!targetMayBeActedOn("mousePress", poiName(poi), poi))
        return false;
    const bool moved = mouseMove(poi);
    if (moved)
        separateFromLastPress(poi.getScreenCoordinates(), button);
    return Detail::reportResult(
        moved && pressWillReach("mousePress", poi) && device().press(button), "mousePress",
        poiName(poi), QStringLiteral("the press was refused"));
}

bool mouseRelease(MouseButton button) {
    return Detail::reportResult(device().release(button), "mouseRelease",
                                QString::number(static_cast<int>(button)),
                                QStringLiteral("the release was refused"));
}

bool mouseLeftClick(const QString& name) {
    return Detail::reportResult(mouseClick(name, Vel_MouseDevice::LeftButton, 1), "mouseLeftClick",
                                name, QStringLiteral("the click failed"));
}

bool mouseRightClick(const QString& name) {
    return Detail::reportResult(mouseClick(name, Vel_MouseDevice::RightButton, 1),
                                "mouseRightClick", name, QStringLiteral("the click failed"));
}

bool mouseLeftDoubleClick(const QString& name) {
    return Detail::reportResult(mouseDoubleClick(name, Vel_MouseDevice::LeftButton),
                                "mouseLeftDoubleClick", name,
                                QStringLiteral("the double-click failed"));
}

bool mouseRightDoubleClick(const QString& name) {
    return Detail::reportResult(mouseDoubleClick(name, Vel_MouseDevice::RightButton),
                                "mouseRightDoubleClick", name,
                                QStringLiteral("the double-click failed"));
}

bool revealWidget(const QString& name) {
    QString whyNot;
    QWidget* widget = Detail::resolveNameToWidget(name, &whyNot);
    auto* button = qobject_cast<Rox_RevealButton*>(widget);
    if (!button)
        return Detail::fail("revealWidget", name,
                            widget ? Detail::describeObject(widget) +
                                         QStringLiteral(" is not a reveal button")
                                   : whyNot);
    if (button->getRevealState()) {
        Detail::clearFailureReason();
        return true;
    }
    return Detail::reportResult(mouseLeftClick(name), "revealWidget", name,
                                QStringLiteral("the click failed"));
}

} // namespace Vel_Toolkit
