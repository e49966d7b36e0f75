#include "Vel_Fill.h"

#include "Vel_Accelerators.h"
#include "Vel_Actionability.h"
#include "Vel_FailureReason.h"
#include "Vel_InputBackend.h"
#include "Vel_InputDelivery.h"
#include "Vel_InputRecords.h"
#include "Vel_InputTargets.h"
#include "Vel_KeyCodeTables.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_Waits.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

using Vel_Platform::INPUT;

constexpr std::uint16_t kShift = 0x10;
constexpr std::uint16_t kDelete = 0x2E;
constexpr std::uint32_t kKeyUp = Vel_Platform::VEL_KEYEVENTF_KEYUP;

// The properties that hold what a field shows, in the order they are asked.
const char* const kShownProperties[] = {"plainText", "text", "currentText", "value"};

bool shownText(const QWidget* field, QString& shown) {
    for (const char* property : kShownProperties) {
        if (field->metaObject()->indexOfProperty(property) >= 0) {
            shown = field->property(property).toString();
            return true;
        }
    }
    return false;
}

// The records of one character, as the keyboard device sends them but without Caps Lock: a
// US-keyboard key (with Shift where it needs it, upper-case letters too), else the code unit.
void appendCharacter(QChar ch, std::vector<INPUT>& records) {
    const ushort unit = ch.unicode();
    const bool lower = unit >= 'a' && unit <= 'z';
    const bool upper = unit >= 'A' && unit <= 'Z';
    const Qt::Key key = static_cast<Qt::Key>(lower ? unit - 'a' + 'A' : unit);
    const VirtualKeyEntry entry = lookupVirtualKey(key, false);
    if (entry.virtualKey == 0 || (ch.isLetter() && !lower && !upper)) {
        records.push_back(Vel_Platform::unicodeRecord(unit, false));
        records.push_back(Vel_Platform::unicodeRecord(unit, true));
        return;
    }
    const bool shift = entry.needsShift || upper;
    if (shift)
        records.push_back(Vel_Platform::keyboardRecord(kShift, 0));
    records.push_back(Vel_Platform::keyboardRecord(entry.virtualKey, 0));
    records.push_back(Vel_Platform::keyboardRecord(entry.virtualKey, kKeyUp));
    if (shift)
        records.push_back(Vel_Platform::keyboardRecord(kShift, kKeyUp));
}

// Sends `records` in as few bursts as it can: a key-down that binds a spare keycode again
// first lets the application handle everything before it, as the keyboard device does. False
// with the reason when a record is refused; nothing after it is sent.
bool sendBurst(const std::vector<INPUT>& records, const QString& name) {
    size_t sent = 0;
    const auto flush = [&](size_t end) {
        if (sent >= end)
            return true;
        // The service stops at a refused record: fewer accepted than offered is a refusal.
        const unsigned offered = static_cast<unsigned>(end - sent);
        const unsigned accepted = Vel_Platform::SendInput(offered, &records[sent], sizeof(INPUT));
        sent += accepted;
        return accepted == offered;
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const INPUT& record = records[i];
        const bool unicodeDown = (record.ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_UNICODE) != 0 &&
                                 (record.ki.dwFlags & kKeyUp) == 0;
        if (!unicodeDown)
            continue;
        // The question is about the display as the records before this one leave it.
        if (!flush(i))
            break;
        if (Vel_Platform::inputWillChangeDisplay(record))
            Vel_Devices::awaitInputHandled();
    }
    if (sent == records.size() || flush(records.size()))
        return true;
    return Vel_Toolkit::Detail::fail(
        "fill", name,
        QString("the input service refused key record %1 of %2; nothing after it was sent")
            .arg(sent + 1)
            .arg(records.size()));
}

// Whether the keyboard focus is on `field` (or the widget it hands its focus to, such as a spin
// box's line edit) in a window that holds the focus; `elsewhere` says where it is otherwise.
bool clickGaveFocus(const QWidget* field, QString& elsewhere) {
    const Vel_Toolkit::Detail::Actionability keys = Vel_Toolkit::Detail::keyActionability(field);
    if (!keys.ok()) {
        elsewhere = keys.reason;
        return false;
    }
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* widget = focus; widget; widget = widget->focusProxy())
        if (widget == field)
            return true;
    for (const QWidget* proxy = field->focusProxy(); proxy; proxy = proxy->focusProxy())
        if (proxy == focus)
            return true;
    if (focus && field->isAncestorOf(focus))
        return true; // a part of the field (an editable combo box's line edit)
    elsewhere = QStringLiteral("the click did not give ") +
                Vel_Toolkit::Detail::describeObject(field) +
                QStringLiteral(" the keyboard focus; it is on ") +
                Vel_Toolkit::Detail::describeObject(focus);
    return false;
}

} // namespace

namespace Vel_Toolkit {

bool fill(const QString& name, const QString& text) {
    return Detail::fillWithin(name, text, kFillHandledTimeoutMs);
}

namespace Detail {

bool fillWithin(const QString& name, const QString& text, int handledTimeoutMs) {
    if (!mouseLeftClick(name))
        return failBecauseOfLast("fill", name, QStringLiteral("the click on the field failed"));
    QPointer<QWidget> field = fullyResolveNameToWidget(name);
    QString shown;
    if (!field || !shownText(field, shown))
        return fail("fill", name,
                    describeObject(field) +
                        QStringLiteral(" has no plainText, text, currentText or value"));
    if (!keysMayGo("fill"))
        return false;
    // The keys go where the focus is: a click that left it elsewhere (a dialog that keeps it,
    // a field that takes none) would type into another widget.
    QString focusElsewhere;
    if (!clickGaveFocus(field, focusElsewhere))
        return fail("fill", name, QStringLiteral("no key sent: ") + focusElsewhere);
    if (!typeWithModifiers(QStringLiteral("a"), Qt::ControlModifier, false))
        return failBecauseOfLast("fill", name, QStringLiteral("select all (Ctrl+A) was refused"));
    std::vector<INPUT> records;
    if (text.isEmpty()) {
        records.push_back(Vel_Platform::keyboardRecord(kDelete, 0));
        records.push_back(Vel_Platform::keyboardRecord(kDelete, kKeyUp));
    }
    for (const QChar ch : text)
        appendCharacter(ch, records);
    if (!sendBurst(records, name))
        return false;
    Vel_Devices::awaitInjectedInputHandled();
    const bool showsText = waitUntil(
        [&] { return field && shownText(field, shown) && shown == text; }, handledTimeoutMs);
    if (showsText) {
        clearFailureReason();
        return true;
    }
    if (!field)
        return fail("fill", name, QStringLiteral("the field went away while it was typed into"));
    return fail("fill", name,
                QString("the field shows %1 after %2 ms, not %3")
                    .arg(quoted(shown))
                    .arg(handledTimeoutMs)
                    .arg(quoted(text)));
}

} // namespace Detail
} // namespace Vel_Toolkit
