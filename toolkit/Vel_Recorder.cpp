#include "Vel_Recorder.h"

#include "Vel_FailureReason.h"
#include "Vel_GuiThread.h"
#include "Vel_Inspector.h"
#include "Vel_QtCompat.h"

#include "Rox_ActionMatching.h"
#include "Rox_NameEngine.h"
#include "Rox_TreeWidget.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcutEvent>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

namespace {

using Vel_Toolkit::Vel_RecordedStep;

// Menus nest at most this deep on the way from a chosen item up to its menu bar.
constexpr int kMaxMenuDepth = 32;

// The nodes of a recorded tree path are item texts joined by "."; a "." inside a text is "\.".
const QString kTreeSeparator = QStringLiteral(".");

Vel_RecordedStep step(const QString& function, const QVariantList& arguments,
                      const QString& comment = QString()) {
    return Vel_RecordedStep{function, arguments, comment};
}

Vel_RecordedStep commentStep(const QString& comment) {
    return Vel_RecordedStep{QString(), QVariantList(), comment};
}

QString keyName(int key) {
    const char* name = QMetaEnum::fromType<Qt::Key>().valueToKey(key);
    return name ? QString::fromLatin1(name) : QString();
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

bool isTypedText(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

// The character keyAccel types for a key that carries one, lower case for letters; null when
// the key is not a character key.
QString accelCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('a' + (key - Qt::Key_A)));
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key));
    return QString();
}

// An item view's viewport receives the clicks on the view; the view is what has a name.
QWidget* addressableWidget(QWidget* widget) {
    if (!widget)
        return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget())) {
        if (area->viewport() == widget)
            return area;
    }
    return widget;
}

QString describeWidget(const QWidget* widget) {
    return Vel_Toolkit::Detail::describeObject(widget);
}

// A widget's recorded name: its own when the inspector finds one, else that of the nearest
// widget above it that has one, with a comment saying which object name to set.
struct Target {
    QString name;
    QString comment;
    QPointer<QWidget> widget;
};

Target targetOf(QWidget* pressed, const QString& action) {
    QWidget* widget = addressableWidget(pressed);
    if (!widget)
        return Target();
    QString reason;
    const QString own = Vel_Toolkit::hierarchyNameOf(widget, reason);
    // Beside a name, a reason says that only a value the program changes reaches the widget.
    if (!own.isNull())
        return Target{own, QString(reason).remove(QStringLiteral("hierarchyNameOf: ")), widget};
    QString why = reason;
    why.remove(QStringLiteral("hierarchyNameOf: "));
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        const QString name = Vel_Toolkit::hierarchyNameOf(up);
        if (!name.isNull())
            return Target{name,
                          QStringLiteral("the ") + action + QStringLiteral(" was on ") +
                              describeWidget(widget) + QStringLiteral(" inside it: ") + why,
                          up};
    }
    return Target{QString(),
                  QStringLiteral("a ") + action + QStringLiteral(" on ") + describeWidget(widget) +
                      QStringLiteral(", which nothing up to its window can name: ") + why,
                  nullptr};
}

// The node that picks `action` in its menu: its object name, else its text as the user reads
// it; null when both hold a ".".
QString actionNode(const QAction* action) {
    if (!action)
        return QString();
    if (!action->objectName().isEmpty() && !action->objectName().contains(kTreeSeparator))
        return action->objectName();
    QString text = Rox_ActionMatching::textWithoutEllipsis(
        Rox_ActionMatching::textWithoutMnemonic(action->text()));
    if (!text.isEmpty() && !text.contains(kTreeSeparator))
        return text;
    return QString();
}

// A mouse or key event is delivered again to each parent that ignores it; the recorder takes
// the first delivery only.
struct EventSignature {
    int type = 0;
    ulong timestamp = 0;
    int code = 0;
    int modifiers = 0;
    QPoint global;
    bool operator==(const EventSignature& o) const {
        return type == o.type && timestamp == o.timestamp && code == o.code &&
               modifiers == o.modifiers && global == o.global;
    }
};

class Recorder : public QObject {
public:
    void start() {
        steps_.clear();
        windowNames_.clear();
        clearPending();
        lastSeen_ = EventSignature();
        takeSnapshot();
        if (!recording_)
            qApp->installEventFilter(this);
        recording_ = true;
    }

    QList<Vel_RecordedStep> stop() {
        if (recording_) {
            qApp->removeEventFilter(this);
            recording_ = false;
            flushText();
        }
        return steps_;
    }

    bool recording() const { return recording_; }

    QList<Vel_RecordedStep> steps() const {
        QList<Vel_RecordedStep> all = steps_;
        if (!text_.isEmpty()) {
            if (!textWait_.isEmpty())
                all << waitFor(textWait_);
            all << textStep();
        }
        return all;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!recording_)
            return false;
        if (event->type() == QEvent::Shortcut) {
            // A key that a shortcut takes never arrives as a key press: the shortcut is the step.
            onShortcut(*static_cast<QShortcutEvent*>(event));
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->spontaneous() && firstDelivery(*mouse))
                onMouse(widget, *mouse);
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->spontaneous() && firstDelivery(*key) && event->type() == QEvent::KeyPress)
                onKey(widget, key->key(), key->modifiers(), key->text());
            break;
        }
        case QEvent::Drop:
            onDrop(widget, *static_cast<QDropEvent*>(event));
            break;
        case QEvent::Hide:
            onHide(widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Press {
        bool active = false;
        Target target;
        Qt::MouseButton button = Qt::NoButton;
        QPoint global;
        bool newWidget = false;
        bool comboEntry = false; // on an entry of a combo box's open popup
    };

    bool firstDelivery(const QMouseEvent& event) {
        EventSignature seen{event.type(), event.timestamp(), int(event.button()), 0,
                            Vel_QtCompat::eventGlobalPos(&event)};
        if (seen == lastSeen_)
            return false;
        lastSeen_ = seen;
        return true;
    }

    bool firstDelivery(const QKeyEvent& event) {
        EventSignature seen{event.type(), event.timestamp(), event.key(), int(event.modifiers()),
                            QPoint()};
        if (seen == lastSeen_)
            return false;
        lastSeen_ = seen;
        return true;
    }

    void onShortcut(const QShortcutEvent& event) {
        QWidget* focus = QApplication::focusWidget();
        const QKeySequence sequence = event.key();
        for (int i = 0; i < sequence.count(); ++i) {
            const int combination = Vel_QtCompat::keyCombination(sequence, i);
            const int key = combination & ~int(Qt::KeyboardModifierMask);
            const auto modifiers =
                Qt::KeyboardModifiers(combination & int(Qt::KeyboardModifierMask));
            // No text: a plain key that is a shortcut is pressed, not typed.
            onKey(focus, key, modifiers, QString());
        }
    }

    // --- the pointer -----------------------------------------------------------------------

    void onMouse(QWidget* widget, const QMouseEvent& event) {
        if (event.type() == QEvent::MouseButtonPress)
            onPress(widget, event);
        else if (event.type() == QEvent::MouseButtonRelease)
            onRelease(widget, event);
        else
            onDoubleClick(widget, event);
    }

    void onPress(QWidget* widget, const QMouseEvent& event) {
        press_ = Press();
        if (qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) {
            // The walk is recorded when its last item is chosen.
            menuPress_ = widget;
            return;
        }
        menuPress_ = nullptr;
        if (event.button() == Qt::LeftButton &&
            onTreeExpander(widget, Vel_QtCompat::eventPos(&event)))
            return;
        press_.active = true;
        press_.button = event.button();
        press_.global = Vel_QtCompat::eventGlobalPos(&event);
        press_.target = targetOf(widget, QStringLiteral("click"));
        press_.newWidget = isNew(press_.target.widget);
        // A press on an item (of a view, a tab bar, an open combo box popup) is recorded on the
        // item by its name, where the inspector finds one that resolves back to it.
        const QString itemName = itemNameAt(widget, press_.global, press_.target.name);
        if (!itemName.isNull()) {
            press_.target.name = itemName;
            press_.comboEntry = Rox_ItemNodes::comboOfPopup(widget->parentWidget()) != nullptr;
            return;
        }
        const QString item = itemOffTheMiddle(widget, Vel_QtCompat::eventPos(&event));
        if (!item.isEmpty())
            press_.target.comment +=
                (press_.target.comment.isEmpty() ? QString() : QStringLiteral("; ")) + item;
    }

    // A choice in a combo box's popup replaces the click that opened the popup: its one step
    // opens the box and chooses.
    void foldIntoTheOpeningClick(const QString& entryName) {
        if (!text_.isEmpty() || steps_.isEmpty())
            return;
        const Vel_RecordedStep& last = steps_.last();
        const QString box = last.arguments.value(0).toString();
        if (last.function == QLatin1String("mouseLeftClick") && !box.isEmpty() &&
            entryName.startsWith(box + QLatin1Char('.')))
            steps_.removeLast();
    }

    static QString itemNameAt(QWidget* widget, const QPoint& global, const QString& targetName) {
        auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        const bool onItems =
            (view && view->viewport() == widget) || qobject_cast<QTabBar*>(widget) != nullptr;
        if (!onItems)
            return QString();
        const QString name = Vel_Toolkit::nameAt(global.x(), global.y());
        return name != targetName ? name : QString();
    }

    // Steps on a view act at its middle: a press on another item of it is said in a comment.
    static QString itemOffTheMiddle(QWidget* widget, const QPoint& at) {
        auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
        if (!view || view->viewport() != widget)
            return QString();
        const QModelIndex index = view->indexAt(at);
        if (!index.isValid() || view->indexAt(widget->rect().center()) == index)
            return QString();
        return QStringLiteral("the press was on the item ") +
               Vel_Toolkit::Detail::quoted(index.data(Qt::DisplayRole).toString()) +
               QStringLiteral(", off the middle of ") + describeWidget(view) +
               QStringLiteral(" where the step acts");
    }

    void onRelease(QWidget* widget, const QMouseEvent& event) {
        if (press_.active && event.button() == press_.button) {
            const Press press = press_;
            press_ = Press();
            const QPoint moved = Vel_QtCompat::eventGlobalPos(&event) - press.global;
            if (moved.manhattanLength() >= QApplication::startDragDistance() &&
                press.button == Qt::LeftButton) {
                commitOn(press,
                         step(QStringLiteral("dragAndDrop"), {press.target.name, moved, false},
                              press.target.comment),
                         true);
                return;
            }
            const bool left = press.button == Qt::LeftButton;
            if (left && press.comboEntry)
                foldIntoTheOpeningClick(press.target.name);
            if (left || press.button == Qt::RightButton) {
                commitOn(press,
                         step(left ? QStringLiteral("mouseLeftClick")
                                   : QStringLiteral("mouseRightClick"),
                              {press.target.name}, press.target.comment),
                         true);
                if (!left)
                    rightClickStep_ = steps_.size() - 1;
            } else {
                commitOn(press,
                         step(QStringLiteral("mouseClick"),
                              {press.target.name, QStringLiteral("middle"), 1},
                              press.target.comment),
                         true);
            }
            return;
        }
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu && menuPress_) {
            menuPress_ = nullptr;
            QAction* action = menu->actionAt(Vel_QtCompat::eventPos(&event));
            if (action && !action->menu() && !action->isSeparator() && action->isEnabled())
                onMenuItem(menu, action);
        }
    }

    // A double click comes instead of its second press. It turns the click before into a double
    // click when that was on the same target; otherwise (the first click was before the
    // recording, or a step came between) it is a press like any other.
    void onDoubleClick(QWidget* widget, const QMouseEvent& event) {
        const QString single = event.button() == Qt::LeftButton ? QStringLiteral("mouseLeftClick")
                               : event.button() == Qt::RightButton
                                   ? QStringLiteral("mouseRightClick")
                                   : QString();
        const bool menu = qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget);
        if (menu || single.isEmpty() || steps_.isEmpty() || !text_.isEmpty() ||
            steps_.last().function != single ||
            steps_.last().arguments.value(0).toString() !=
                targetOf(widget, QStringLiteral("double click")).name) {
            onPress(widget, event);
            return;
        }
        press_ = Press();
        steps_.last().function = event.button() == Qt::LeftButton
                                     ? QStringLiteral("mouseLeftDoubleClick")
                                     : QStringLiteral("mouseRightDoubleClick");
        if (rightClickStep_ == steps_.size() - 1)
            rightClickStep_ = -1;
    }

    // A press on the expander arrow of a tree item opens (or closes) the item.
    bool onTreeExpander(QWidget* widget, const QPoint& at) {
        auto* tree = qobject_cast<QTreeView*>(widget->parentWidget());
        if (!tree || tree->viewport() != widget || !tree->model())
            return false;
        const QModelIndex hit = tree->indexAt(at);
        if (!hit.isValid())
            return false;
        const QModelIndex item = hit.sibling(hit.row(), 0);
        const QRect rect = tree->visualRect(item);
        const bool onArrow = at.x() < rect.left() && at.x() >= rect.left() - tree->indentation();
        if (!onArrow || !tree->model()->hasChildren(item))
            return false;
        QStringList texts;
        for (QModelIndex up = item; up.isValid(); up = up.parent())
            texts.prepend(Rox_NameEngine::escapedTreeText(up.data(Qt::DisplayRole).toString()));
        const QString path = texts.join(kTreeSeparator);
        const Target target = targetOf(tree, QStringLiteral("click on a tree's expander"));
        Press press;
        press.target = target;
        press.newWidget = isNew(target.widget);
        if (!qobject_cast<Rox_TreeWidget*>(tree) || target.widget != tree) {
            commitOn(press, commentStep(QStringLiteral("opened or closed the node \"") + path +
                                        QStringLiteral("\" of ") + describeWidget(tree) +
                                        QStringLiteral(": only a named host tree widget has "
                                                       "nodes that a step can address")));
        } else if (tree->isExpanded(item)) {
            commitOn(press, step(QStringLiteral("mouseLeftClick"),
                                 {target.name + QStringLiteral(".nodeExpander(") + path +
                                  QStringLiteral(")")},
                                 QStringLiteral("closes the node")));
        } else {
            commitOn(press, step(QStringLiteral("openTreeNode"), {target.name, path}));
        }
        return true;
    }

    void onDrop(QWidget* widget, const QDropEvent& event) {
        if (!press_.active || press_.button != Qt::LeftButton)
            return;
        const Press press = press_;
        press_ = Press();
        const Target destination = targetOf(widget, QStringLiteral("drop"));
        if (destination.name.isNull()) {
            commitOn(
                press,
                step(QStringLiteral("dragAndDrop"),
                     {press.target.name,
                      widget->mapToGlobal(Vel_QtCompat::eventPos(&event)) - press.global, false},
                     destination.comment),
                true);
            return;
        }
        QString comment = press.target.comment;
        if (!destination.comment.isEmpty())
            comment += (comment.isEmpty() ? QString() : QStringLiteral("; ")) + destination.comment;
        commitOn(press,
                 step(QStringLiteral("dragAndDrop"),
                      {press.target.name, destination.name, QPoint(0, 0), false}, comment),
                 true);
    }

    // --- menus -----------------------------------------------------------------------------

    static QWidget* containerOf(QAction* title) {
        for (QWidget* widget : QApplication::allWidgets()) {
            if ((qobject_cast<QMenuBar*>(widget) || qobject_cast<QMenu*>(widget)) &&
                widget->actions().contains(title))
                return widget;
        }
        return nullptr;
    }

    void onMenuItem(QMenu* menu, QAction* action) {
        QStringList nodes;
        QString unnamed;
        auto addNode = [&](QAction* item) {
            const QString node = actionNode(item);
            if (node.isNull() && unnamed.isEmpty())
                unnamed = Vel_Toolkit::Detail::quoted(item->text());
            nodes.prepend(node);
        };
        addNode(action);
        QMenu* top = menu;
        QMenuBar* bar = nullptr;
        for (int depth = 0; depth < kMaxMenuDepth && !bar; ++depth) {
            QWidget* container = containerOf(top->menuAction());
            if (!container)
                break;
            addNode(top->menuAction());
            bar = qobject_cast<QMenuBar*>(container);
            if (!bar)
                top = static_cast<QMenu*>(container);
        }
        Press press;
        if (!unnamed.isEmpty()) {
            commitOn(press, commentStep(QStringLiteral("chose the menu item ") + unnamed +
                                        QStringLiteral(", whose text holds a \".\" and which has "
                                                       "no object name: set one on its action "
                                                       "(setObjectName) to record it")));
            return;
        }
        if (bar) {
            const Target target = targetOf(bar, QStringLiteral("menu walk"));
            press.target = target;
            commitOn(press,
                     step(QStringLiteral("menuBarSelect"),
                          {target.name, nodes.join(kTreeSeparator)}, target.comment),
                     true);
            return;
        }
        // A context menu: it replaces the right click that opened it. The item is read in the
        // menu that the right click opens, as the path of its items through the sub-menus, so
        // no name of the (often unnamed) menu is needed.
        if (rightClickStep_ >= 0 && rightClickStep_ == steps_.size() - 1 && text_.isEmpty()) {
            Vel_RecordedStep& click = steps_.last();
            click.function = QStringLiteral("contextMenuSelect");
            click.arguments = {click.arguments.value(0), nodes.join(kTreeSeparator)};
            rightClickStep_ = -1;
            return;
        }
        const QString menuName = Vel_Toolkit::hierarchyNameOf(top);
        const QString item =
            (menuName.isNull() ? QString() : menuName + kTreeSeparator) + nodes.first();
        commitOn(press, step(QStringLiteral("mouseLeftClick"), {item},
                             QStringLiteral("an item of a popup menu that no right click "
                                            "opened; open the menu before this step")));
        // Items of its submenus: each in the popup the one before opened.
        QMenu* sub = top;
        for (int i = 1; i < nodes.size() && sub; ++i) {
            QAction* title = Rox_ActionMatching::findActionByNode(sub->actions(), nodes.at(i - 1));
            sub = title ? title->menu() : nullptr;
            const QString subName = sub ? Vel_Toolkit::hierarchyNameOf(sub) : QString();
            const QString name =
                (subName.isNull() ? QString() : subName + kTreeSeparator) + nodes.at(i);
            steps_ << waitFor(name) << step(QStringLiteral("mouseLeftClick"), {name});
        }
    }

    // --- keys ------------------------------------------------------------------------------

    void onKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        if (key == 0 || isModifierKey(key))
            return;
        const Qt::KeyboardModifiers held =
            modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
        if (held == Qt::NoModifier && isTypedText(text)) {
            if (!text_.isEmpty() && keypad != textKeypad_)
                flushText();
            if (text_.isEmpty()) {
                textKeypad_ = keypad;
                const Target subject = targetOf(widget, QStringLiteral("typing"));
                textWait_ = isNew(subject.widget) ? subject.name : QString();
            }
            text_ += text;
            return;
        }
        Press press;
        press.target = targetOf(widget, QStringLiteral("key"));
        press.newWidget = isNew(press.target.widget);
        // The name only serves the wait before the step: a key goes where the focus is.
        press.target.comment.clear();
        const QString character = accelCharacter(key);
        const bool shift = modifiers.testFlag(Qt::ShiftModifier);
        if (held != Qt::NoModifier && !held.testFlag(Qt::MetaModifier) && !character.isEmpty()) {
            QString accel;
            if (shift)
                accel += QStringLiteral("Shift+");
            if (held.testFlag(Qt::ControlModifier))
                accel += QStringLiteral("Ctrl+");
            if (held.testFlag(Qt::AltModifier))
                accel += QStringLiteral("Alt+");
            commitOn(press, step(QStringLiteral("keyAccel"), {accel + character}));
            return;
        }
        // Shift+Tab arrives as its own key.
        const int sent = key == Qt::Key_Backtab ? int(Qt::Key_Tab) : key;
        const QString name = keyName(sent);
        if (name.isEmpty()) {
            commitOn(press, commentStep(QStringLiteral("pressed a key that has no Qt key name "
                                                       "(code 0x") +
                                        QString::number(key, 16) +
                                        QStringLiteral("); no step can send it")));
            return;
        }
        QList<int> modifierKeys;
        if (shift || key == Qt::Key_Backtab)
            modifierKeys << Qt::Key_Shift;
        if (held.testFlag(Qt::ControlModifier))
            modifierKeys << Qt::Key_Control;
        if (held.testFlag(Qt::AltModifier))
            modifierKeys << Qt::Key_Alt;
        if (held.testFlag(Qt::MetaModifier))
            modifierKeys << Qt::Key_Meta;
        if (modifierKeys.isEmpty()) {
            commitOn(press, step(QStringLiteral("keyPressAndRelease"), {name, keypad}));
            return;
        }
        // A combination keyAccel cannot type: the modifiers held around the key.
        QList<Vel_RecordedStep> sequence;
        for (int modifier : modifierKeys)
            sequence << step(QStringLiteral("keyPress"), {keyName(modifier), false});
        sequence << step(QStringLiteral("keyPressAndRelease"), {name, keypad});
        for (auto it = modifierKeys.crbegin(); it != modifierKeys.crend(); ++it)
            sequence << step(QStringLiteral("keyRelease"), {keyName(*it), false});
        commitOn(press, sequence.takeFirst());
        steps_ << sequence;
    }

    Vel_RecordedStep textStep() const {
        return step(QStringLiteral("keyType"), {text_, textKeypad_});
    }

    void flushText() {
        if (text_.isEmpty())
            return;
        if (!textWait_.isEmpty())
            steps_ << waitFor(textWait_);
        steps_ << textStep();
        text_.clear();
        textWait_.clear();
        rightClickStep_ = -1;
    }

    // --- windows and waits -----------------------------------------------------------------

    void onHide(QWidget* widget) {
        const Qt::WindowType type = widget->windowType();
        if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog))
            return;
        if (steps_.isEmpty() && text_.isEmpty())
            return;
        // The last window going means the application is closing: no step waits for that.
        bool otherWindow = false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType other = window->windowType();
            otherWindow = otherWindow || (window != widget && window->isVisible() &&
                                          (other == Qt::Window || other == Qt::Dialog));
        }
        if (!otherWindow)
            return;
        const WindowName remembered = windowNames_.take(widget);
        QString name = remembered.window == widget ? remembered.name : QString();
        if (name.isNull())
            name = Vel_Toolkit::hierarchyNameOf(widget);
        if (name.isNull())
            return;
        flushText();
        const Vel_RecordedStep gone =
            step(QStringLiteral("waitForWidgetGone"), {name, Vel_Toolkit::kRecordedWaitTimeoutMs});
        if (!steps_.isEmpty() && steps_.last().function == gone.function &&
            steps_.last().arguments == gone.arguments)
            return;
        steps_ << gone;
        snapshotDue_ = true;
    }

    static Vel_RecordedStep waitFor(const QString& name) {
        return step(QStringLiteral("waitForWidget"), {name, Vel_Toolkit::kRecordedWaitTimeoutMs});
    }

    // Widgets that were visible when the step before ended; a step on any other widget waits
    // for it first, as the application may take its time to show it.
    void takeSnapshot() {
        snapshotDue_ = false;
        visible_.clear();
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->isVisible())
                visible_.insert(widget, widget);
        }
        rememberWindowNames();
    }

    void rememberWindowNames() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = window->windowType();
            if (!window->isVisible() || (type != Qt::Window && type != Qt::Dialog) ||
                windowNames_.value(window).window == window)
                continue;
            const QString name = Vel_Toolkit::hierarchyNameOf(window);
            if (!name.isNull())
                windowNames_.insert(window, WindowName{window, name});
        }
    }

    bool isNew(QWidget* widget) {
        if (!widget)
            return false;
        if (snapshotDue_)
            takeSnapshot();
        const auto found = visible_.constFind(widget);
        return found == visible_.constEnd() || found.value() != widget;
    }

    // Appends `recorded`, after the typed text before it and the wait its widget needs.
    // `onTarget`: the step addresses the press's target, so without a name it cannot be made.
    void commitOn(const Press& press, const Vel_RecordedStep& recorded, bool onTarget = false) {
        // The step may close a window: its name is taken while it is still shown.
        rememberWindowNames();
        flushText();
        rightClickStep_ = -1;
        if (press.newWidget && !press.target.name.isEmpty())
            steps_ << waitFor(press.target.name);
        if (onTarget && press.target.name.isNull()) {
            // Nothing could name the target: what happened is said, not replayed.
            steps_ << commentStep(recorded.comment);
        } else {
            steps_ << recorded;
        }
        snapshotDue_ = true;
        // The application handles the event after this filter: look again once it has.
        QTimer::singleShot(0, this, [this] {
            if (snapshotDue_)
                takeSnapshot();
        });
    }

    void clearPending() {
        press_ = Press();
        menuPress_ = nullptr;
        rightClickStep_ = -1;
        text_.clear();
        textWait_.clear();
        textKeypad_ = false;
    }

    bool recording_ = false;
    QList<Vel_RecordedStep> steps_;
    Press press_;
    QPointer<QWidget> menuPress_;
    int rightClickStep_ = -1;
    QString text_;
    QString textWait_;
    bool textKeypad_ = false;
    EventSignature lastSeen_;
    QHash<QWidget*, QPointer<QWidget>> visible_;
    // A window's address may come back for another window once it is deleted.
    struct WindowName {
        QPointer<QWidget> window;
        QString name;
    };
    QHash<QWidget*, WindowName> windowNames_;
    bool snapshotDue_ = false;
};

Recorder* recorder(bool create) {
    static QPointer<Recorder> instance;
    if (!instance && create && qApp) {
        instance = new Recorder;
        // Gone with the application, which owns the filter's thread.
        QObject::connect(qApp, &QObject::destroyed, instance.data(), &QObject::deleteLater);
    }
    return instance.data();
}

bool usable(const char* operation) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        !Vel_Toolkit::Detail::isGuiThread())
        return Vel_Toolkit::Detail::fail(
            operation, QStringLiteral("must be called on the GUI thread of a QApplication"));
    return true;
}

// The code points below this are written in C++ as a three-digit octal escape: unlike "\x", it
// cannot run on into a digit that follows it.
constexpr uint kFirstNonControl = 0x20;
constexpr uint kDelete = 0x7f;
constexpr uint kFirstNonAscii = 0x80;
constexpr uint kFirstAstral = 0x10000;
constexpr int kOctalDigits = 3;
constexpr int kByteHexDigits = 2;
constexpr int kBmpHexDigits = 4;
constexpr int kAstralHexDigits = 8;

// What a generated line may hold as it is: printable characters and spaces of any width; not
// controls, line or paragraph separators, format characters or unassigned code points.
bool writtenRaw(uint code) {
    // Qt counts the line and paragraph separators as printable.
    const QChar::Category category = QChar::category(code);
    return code >= kFirstNonControl && code != kDelete && QChar::isPrint(code) &&
           category != QChar::Separator_Line && category != QChar::Separator_Paragraph;
}

QString codePointText(uint code) {
    if (code < kFirstAstral)
        return QString(QChar(ushort(code)));
    const QChar pair[] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
    return QString(pair, 2);
}

QString hexDigits(uint code, int width) {
    return QStringLiteral("%1").arg(code, width, 16, QLatin1Char('0'));
}

// Each code point of `text` (a valid surrogate pair as one) passed to `write`; a lone
// surrogate as itself, which `write` must escape.
template <typename Write> void forEachCodePoint(const QString& text, Write write) {
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            write(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            write(uint(c.unicode()));
        }
    }
}

// A C++ escape for a code point that is not written raw. A lone surrogate cannot be in a
// UTF-8 literal at all (nor in a universal character name): it becomes U+FFFD.
QString cppEscape(uint code) {
    if (QChar::isSurrogate(code))
        return QStringLiteral("\\uFFFD");
    if (code < kFirstNonAscii)
        return QStringLiteral("\\") +
               QStringLiteral("%1").arg(code, kOctalDigits, 8, QLatin1Char('0'));
    if (code < kFirstAstral)
        return QStringLiteral("\\u") + hexDigits(code, kBmpHexDigits);
    return QStringLiteral("\\U") + hexDigits(code, kAstralHexDigits);
}

// `text` as a C++ string literal that means `text` (UTF-8, as QString reads a const char*):
// quotes and backslashes escaped, line breaks and every character that is not printable as
// escapes, so the literal is one line and holds no raw control character.
QString cppString(const QString& text) {
    QString out = QStringLiteral("\"");
    forEachCodePoint(text, [&out](uint code) {
        switch (code) {
        case '"':
            out += QStringLiteral("\\\"");
            return;
        case '\\':
            out += QStringLiteral("\\\\");
            return;
        case '\n':
            out += QStringLiteral("\\n");
            return;
        case '\r':
            out += QStringLiteral("\\r");
            return;
        case '\t':
            out += QStringLiteral("\\t");
            return;
        default:
            break;
        }
        if (writtenRaw(code))
            out += codePointText(code);
        else
            out += cppEscape(code);
    });
    return out + '"';
}

// `text` as the rest of a "//" line: its whitespace (line breaks too) as single spaces, every
// character that is not printable as a \xNN or \uNNNN escape, and never a backslash at its
// end, which would splice the next line into the comment.
QString cppComment(const QString& text) {
    QString out;
    forEachCodePoint(text.simplified(), [&out](uint code) {
        if (writtenRaw(code))
            out += codePointText(code);
        else if (code < kFirstAstral)
            out += (code < kFirstNonAscii ? QStringLiteral("\\x") + hexDigits(code, kByteHexDigits)
                                          : QStringLiteral("\\u") + hexDigits(code, kBmpHexDigits));
        else
            out += QStringLiteral("\\U") + hexDigits(code, kAstralHexDigits);
    });
    if (out.endsWith(QLatin1Char('\\'))) {
        out.chop(1);
        out += QStringLiteral("\\x5c");
    }
    return out;
}

// A key's enumerator name as the recorder writes it (Key_Return); anything else is no name.
bool isIdentifier(const QString& text) {
    if (text.isEmpty() || !(text.at(0).isLetter() || text.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')) || c.unicode() >= kFirstNonAscii)
            return false;
    }
    return true;
}

QString cppArgument(const QString& function, int index, const QVariant& value) {
    switch (value.userType()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::QPoint:
        return QStringLiteral("QPoint(%1, %2)").arg(value.toPoint().x()).arg(value.toPoint().y());
    default:
        break;
    }
    const QString text = value.toString();
    const bool keyArgument = index == 0 && (function.startsWith(QLatin1String("keyP")) ||
                                            function == QLatin1String("keyRelease"));
    if (keyArgument && isIdentifier(text))
        return QStringLiteral("Qt::") + text;
    if (function == QLatin1String("mouseClick") && index == 1)
        return QStringLiteral("Vel_MouseDevice::MiddleButton");
    return cppString(text);
}

} // namespace

namespace Vel_Toolkit {

bool startRecording() {
    if (!usable("startRecording"))
        return false;
    Recorder* instance = recorder(true);
    if (!instance)
        return Detail::fail("startRecording", QStringLiteral("no application to record"));
    instance->start();
    Detail::clearFailureReason();
    return true;
}

QList<Vel_RecordedStep> stopRecording() {
    if (!usable("stopRecording"))
        return {};
    Recorder* instance = recorder(false);
    Detail::clearFailureReason();
    return instance ? instance->stop() : QList<Vel_RecordedStep>();
}

bool isRecording() {
    if (!Detail::isGuiThread())
        return false;
    Recorder* instance = recorder(false);
    return instance && instance->recording();
}

QList<Vel_RecordedStep> recordedSteps() {
    if (!usable("recordedSteps"))
        return {};
    Recorder* instance = recorder(false);
    Detail::clearFailureReason();
    return instance ? instance->steps() : QList<Vel_RecordedStep>();
}

QVariantList recordedStepsData(const QList<Vel_RecordedStep>& steps) {
    QVariantList data;
    for (const Vel_RecordedStep& recorded : steps) {
        QVariantList arguments;
        for (const QVariant& argument : recorded.arguments) {
            if (argument.userType() == QMetaType::QPoint) {
                const QPoint point = argument.toPoint();
                arguments << QVariantMap{{"x", point.x()}, {"y", point.y()}};
            } else {
                arguments << argument;
            }
        }
        data << QVariantMap{
            {"function", recorded.function},
            {"arguments", arguments},
            {"comment", recorded.comment.isNull() ? QString(QLatin1String("")) : recorded.comment},
            {"call", stepCall(recorded)}};
    }
    return data;
}

QVariantList recordedStepsData() {
    return recordedStepsData(recordedSteps());
}

QVariantList stopRecordingData() {
    return recordedStepsData(stopRecording());
}

QString stepCall(const Vel_RecordedStep& recorded) {
    if (recorded.function.isEmpty())
        return QStringLiteral("// ") + cppComment(recorded.comment);
    QStringList arguments;
    for (int i = 0; i < recorded.arguments.size(); ++i)
        arguments << cppArgument(recorded.function, i, recorded.arguments.at(i));
    return recorded.function + '(' + arguments.join(QStringLiteral(", ")) + ')';
}

} // namespace Vel_Toolkit
