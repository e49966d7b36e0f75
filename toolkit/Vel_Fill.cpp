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

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include <cmath>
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

// How far apart a typed number and a double spin box's value may be, in units of its last
// decimal, and still be the same number: far below the half unit that its rounding adds.
constexpr double kDecimalTolerance = 1e-3;

// What a field shows, what its editor reads of it (the same text for most fields) and whether
// that is what was typed.
struct Reading {
    QString shown;
    QString reads;
    bool matches = false;
};

// A number as the user typed it: in the editor's own locale, else with a point.
bool typedNumber(const QWidget* field, const QString& typed, double& number) {
    bool ok = false;
    number = field->locale().toDouble(typed.trimmed(), &ok);
    if (!ok)
        number = QLocale::c().toDouble(typed.trimmed(), &ok);
    return ok;
}

bool spinBoxTakes(const QAbstractSpinBox* box, const QString& typed) {
    double number = 0.0;
    if (auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(box)) {
        if (!typedNumber(box, typed, number))
            return false;
        const double unit = std::pow(10.0, -doubleBox->decimals());
        return std::abs(number - doubleBox->value()) <= unit * kDecimalTolerance;
    }
    if (auto* intBox = qobject_cast<const QSpinBox*>(box)) {
        bool ok = false;
        const int whole = typed.trimmed().toInt(&ok, intBox->displayIntegerBase());
        if (ok)
            return whole == intBox->value();
        // A group separator ("1,000") is the locale's business.
        return typedNumber(box, typed, number) && number == intBox->value();
    }
    return false;
}

// Whether `field` holds what was typed, read as its editor reads it. A spin box shows its
// prefix and suffix around what was typed ("50 KiB/s" for "50") and a double spin box its
// decimals ("12.50" for "12.5"): its clean text or its value is compared instead; a date/time
// edit's text, a combo box's current text.
bool readTyped(const QWidget* field, const QString& typed, Reading& reading) {
    if (!shownText(field, reading.shown))
        return false;
    reading.reads = reading.shown;
    if (auto* box = qobject_cast<const QAbstractSpinBox*>(field)) {
        if (auto* intBox = qobject_cast<const QSpinBox*>(box))
            reading.reads = intBox->cleanText().trimmed();
        else if (auto* doubleBox = qobject_cast<const QDoubleSpinBox*>(box))
            reading.reads = doubleBox->cleanText().trimmed();
        else
            reading.reads = box->text();
        reading.matches =
            reading.shown == typed || reading.reads == typed.trimmed() || spinBoxTakes(box, typed);
    } else if (auto* combo = qobject_cast<const QComboBox*>(field)) {
        reading.reads = combo->currentText();
        reading.matches = reading.reads == typed;
    } else {
        reading.matches = reading.shown == typed;
    }
    return true;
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
    Reading reading;
    if (!field || !readTyped(field, text, reading))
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
    const bool holdsText =
        waitUntil([&] { return field && readTyped(field, text, reading) && reading.matches; },
                  handledTimeoutMs);
    if (holdsText) {
        clearFailureReason();
        return true;
    }
    if (!field)
        return fail("fill", name, QStringLiteral("the field went away while it was typed into"));
    if (reading.reads == reading.shown)
        return fail(
            "fill", name,
            QString("the field shows %1 after %2 ms, not %3")
                .arg(quoted(reading.shown), QString::number(handledTimeoutMs), quoted(text)));
    return fail("fill", name,
                QString("the field reads %1 (it shows %2) after %3 ms, not the typed %4")
                    .arg(quoted(reading.reads), quoted(reading.shown),
                         QString::number(handledTimeoutMs), quoted(text)));
}

} // namespace Detail
} // namespace Vel_Toolkit
