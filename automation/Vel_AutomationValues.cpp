#include "Vel_AutomationValues.h"
#include "Vel_QtCompat.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRect>
#include <QScreen>
#include <QSize>

#include <cmath>

namespace {

// The largest integer a double carries exactly; beyond it "whole number" means nothing.
const double kExactIntegerLimit = 9007199254740992.0;

struct ModifierName {
    const char* name;
    Qt::KeyboardModifier modifier;
};
const ModifierName kModifierNames[] = {
    {"Shift", Qt::ShiftModifier}, {"Control", Qt::ControlModifier}, {"Ctrl", Qt::ControlModifier},
    {"Alt", Qt::AltModifier},     {"Meta", Qt::MetaModifier},       {"Keypad", Qt::KeypadModifier},
};

bool readModifierName(const QString& name, Qt::KeyboardModifiers& out) {
    for (const ModifierName& entry : kModifierNames) {
        if (name == QLatin1String(entry.name)) {
            out |= entry.modifier;
            return true;
        }
    }
    const QMetaEnum modifiers = QMetaEnum::fromType<Qt::KeyboardModifiers>();
    bool ok = false;
    const int value = modifiers.keyToValue(name.toLatin1().constData(), &ok);
    if (!ok || value == 0)
        return false;
    out |= Qt::KeyboardModifiers(value);
    return true;
}

} // namespace

namespace Vel_Automation {

bool readInteger(const QJsonValue& value, qint64 low, qint64 high, qint64& out) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number ||
        std::fabs(number) > kExactIntegerLimit)
        return false;
    const qint64 whole = static_cast<qint64>(number);
    if (whole < low || whole > high)
        return false;
    out = whole;
    return true;
}

bool readKey(const QJsonValue& value, Qt::Key& out) {
    if (value.isString()) {
        const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
        bool ok = false;
        const QByteArray name = value.toString().toLatin1();
        const int key = keys.keyToValue(name.constData(), &ok);
        if (!ok || !name.startsWith("Key_"))
            return false;
        out = static_cast<Qt::Key>(key);
        return true;
    }
    qint64 key = 0;
    if (!readInteger(value, 0, std::numeric_limits<int>::max(), key))
        return false;
    out = static_cast<Qt::Key>(key);
    return true;
}

bool readModifiers(const QJsonValue& value, Qt::KeyboardModifiers& out) {
    Qt::KeyboardModifiers modifiers;
    if (value.isArray()) {
        for (const QJsonValue item : value.toArray()) {
            if (!item.isString() || !readModifierName(item.toString(), modifiers))
                return false;
        }
        out = modifiers;
        return true;
    }
    qint64 flags = 0;
    const qint64 known = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                         Qt::MetaModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    if (!readInteger(value, 0, known, flags) || (flags & ~known) != 0)
        return false;
    out = Qt::KeyboardModifiers(static_cast<int>(flags));
    return true;
}

bool readButton(const QJsonValue& value, Vel_MouseDevice::MouseButton& out) {
    const QString name = value.toString();
    if (!value.isString())
        return false;
    if (name == QLatin1String("left"))
        out = Vel_MouseDevice::LeftButton;
    else if (name == QLatin1String("middle"))
        out = Vel_MouseDevice::MiddleButton;
    else if (name == QLatin1String("right"))
        out = Vel_MouseDevice::RightButton;
    else
        return false;
    return true;
}

bool readPoint(const QJsonValue& value, QPoint& out) {
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    qint64 x = 0;
    qint64 y = 0;
    if (object.size() != 2 ||
        !readInteger(object.value("x"), std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max(), x) ||
        !readInteger(object.value("y"), std::numeric_limits<int>::min(),
                     std::numeric_limits<int>::max(), y))
        return false;
    out = QPoint(static_cast<int>(x), static_cast<int>(y));
    return true;
}

bool readItemStates(const QJsonValue& value, Vel_Toolkit::MenuItemAndStateList& out) {
    if (!value.isArray())
        return false;
    Vel_Toolkit::MenuItemAndStateList items;
    for (const QJsonValue entry : value.toArray()) {
        const QJsonArray pair = entry.toArray();
        if (!entry.isArray() || pair.size() != 2 || !pair.at(0).isString() || !pair.at(1).isBool())
            return false;
        items.append(pair.at(0).toString(), pair.at(1).toBool());
    }
    out = items;
    return true;
}

QString offScreenReason(const QPoint& point) {
    QStringList screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        if (geometry.contains(point))
            return QString();
        screens << QString("%1x%2+%3+%4")
                       .arg(geometry.width())
                       .arg(geometry.height())
                       .arg(geometry.x())
                       .arg(geometry.y());
    }
    return QString("is (%1, %2), on none of the screens (%3)")
        .arg(point.x())
        .arg(point.y())
        .arg(screens.isEmpty() ? QString("no screen") : screens.join(", "));
}

QJsonValue variantToJson(const QVariant& value) {
    // A null string is a value all the same, the empty one: null stays for "no value".
    if (value.userType() == QMetaType::QString)
        return value.toString();
    if (!value.isValid() || value.isNull())
        return QJsonValue();
    switch (static_cast<int>(value.userType())) {
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QJsonObject{{"x", p.x()}, {"y", p.y()}};
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QJsonObject{{"width", s.width()}, {"height", s.height()}};
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QJsonObject{
            {"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::QVariantList: {
        QJsonArray list;
        for (const QVariant& item : value.toList())
            list.append(variantToJson(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        QJsonObject map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), variantToJson(it.value()));
        return map;
    }
    default:
        break;
    }
    // Enums, colours, fonts, key sequences ...: their text form, as Qt gives it.
    if (value.canConvert<QString>())
        return value.toString();
    return QJsonValue();
}

QVariant jsonToVariant(const QJsonValue& value, int type) {
    QVariant converted = value.toVariant();
    if (type == QMetaType::UnknownType || type == QMetaType::QVariant)
        return converted;
    if (value.isObject() && type == QMetaType::QPoint) {
        QPoint point;
        if (readPoint(value, point))
            return point;
        return converted;
    }
    QVariant attempt = converted;
    if (Vel_QtCompat::convertVariant(attempt, type))
        return attempt;
    return converted;
}

QJsonValue widgetToJson(const QWidget* widget) {
    if (!widget)
        return QJsonValue();
    return QJsonObject{{"objectName", widget->objectName()},
                       {"className", QString::fromLatin1(widget->metaObject()->className())},
                       {"visible", widget->isVisible()},
                       {"enabled", widget->isEnabled()}};
}

} // namespace Vel_Automation
