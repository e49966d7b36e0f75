// JSON values of the automation protocol turned into the toolkit's parameter types and its
// results back into JSON. A parameter that does not have the expected JSON shape is refused
// (read() false), so that the caller can try another overload or answer "wrong parameters".
#pragma once

#include "Vel_AutomationExport.h"

#include "Vel_KeyCodeTables.h"
#include "Vel_MenuItemState.h"
#include "Vel_MouseDevice.h"

#include "Rox_PointOfInterest.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <limits>

namespace Vel_Automation {

// Integers arrive as JSON numbers; only whole numbers inside the type's range are accepted.
VEL_AUTOMATION_EXPORT bool readInteger(const QJsonValue& value, qint64 low, qint64 high,
                                       qint64& out);
// "Key_F5" (a Qt key name) or the key's value.
VEL_AUTOMATION_EXPORT bool readKey(const QJsonValue& value, Qt::Key& out);
// A list of modifier names ("Shift", "Control" or "Ctrl", "Alt", "Meta", or Qt's own names such
// as "ShiftModifier"), or the flags' value.
VEL_AUTOMATION_EXPORT bool readModifiers(const QJsonValue& value, Qt::KeyboardModifiers& out);
// "left", "middle" or "right".
VEL_AUTOMATION_EXPORT bool readButton(const QJsonValue& value, Vel_MouseDevice::MouseButton& out);
// {"x": 1, "y": 2}, whole numbers, no other members.
VEL_AUTOMATION_EXPORT bool readPoint(const QJsonValue& value, QPoint& out);
// [[item, state], ...] with a text and a boolean in each pair.
VEL_AUTOMATION_EXPORT bool readItemStates(const QJsonValue& value,
                                          Vel_Toolkit::MenuItemAndStateList& out);

// A property value as JSON: numbers, texts, booleans, lists and maps as themselves, points, sizes
// and rectangles as objects, anything else that has a text form as that text, else null.
VEL_AUTOMATION_EXPORT QJsonValue variantToJson(const QVariant& value);
// A JSON value made into a value of `type` (a QMetaType id) where it converts; else as it came.
VEL_AUTOMATION_EXPORT QVariant jsonToVariant(const QJsonValue& value, int type);
// A widget as {"objectName", "className", "visible", "enabled"}; null for no widget.
VEL_AUTOMATION_EXPORT QJsonValue widgetToJson(const QWidget* widget);

// Arg<T>: how a parameter of type T is read. Stored is what the decoded value lives in while
// the call runs; get() hands it to the function.
template <class T> struct Arg;

template <> struct Arg<QString> {
    using Stored = QString;
    static constexpr const char* kName = "text";
    static bool read(const QJsonValue& v, Stored& out) {
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    }
    static const QString& get(const Stored& s) { return s; }
};

template <> struct Arg<const char*> {
    using Stored = QByteArray;
    static constexpr const char* kName = "text";
    static bool read(const QJsonValue& v, Stored& out) {
        if (!v.isString())
            return false;
        out = v.toString().toUtf8();
        return true;
    }
    static const char* get(const Stored& s) { return s.constData(); }
};

template <> struct Arg<bool> {
    using Stored = bool;
    static constexpr const char* kName = "boolean";
    static bool read(const QJsonValue& v, Stored& out) {
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    }
    static bool get(Stored s) { return s; }
};

template <class Integer> struct IntegerArg {
    using Stored = Integer;
    static constexpr const char* kName = "integer";
    static bool read(const QJsonValue& v, Stored& out) {
        qint64 wide = 0;
        if (!readInteger(v, std::numeric_limits<Integer>::min(),
                         std::numeric_limits<Integer>::max(), wide))
            return false;
        out = static_cast<Integer>(wide);
        return true;
    }
    static Integer get(Stored s) { return s; }
};
template <> struct Arg<int> : IntegerArg<int> {};
template <> struct Arg<short> : IntegerArg<short> {};
template <> struct Arg<long> : IntegerArg<long> {};

template <> struct Arg<Qt::Key> {
    using Stored = Qt::Key;
    static constexpr const char* kName = "key";
    static bool read(const QJsonValue& v, Stored& out) { return readKey(v, out); }
    static Qt::Key get(Stored s) { return s; }
};

template <> struct Arg<Qt::KeyboardModifiers> {
    using Stored = Qt::KeyboardModifiers;
    static constexpr const char* kName = "modifiers";
    static bool read(const QJsonValue& v, Stored& out) { return readModifiers(v, out); }
    static Qt::KeyboardModifiers get(Stored s) { return s; }
};

template <> struct Arg<Vel_MouseDevice::MouseButton> {
    using Stored = Vel_MouseDevice::MouseButton;
    static constexpr const char* kName = "button";
    static bool read(const QJsonValue& v, Stored& out) { return readButton(v, out); }
    static Vel_MouseDevice::MouseButton get(Stored s) { return s; }
};

template <> struct Arg<QPoint> {
    using Stored = QPoint;
    static constexpr const char* kName = "point";
    static bool read(const QJsonValue& v, Stored& out) { return readPoint(v, out); }
    static const QPoint& get(const Stored& s) { return s; }
};

template <> struct Arg<Vel_Toolkit::MenuItemAndStateList> {
    using Stored = Vel_Toolkit::MenuItemAndStateList;
    static constexpr const char* kName = "item states";
    static bool read(const QJsonValue& v, Stored& out) { return readItemStates(v, out); }
    static const Vel_Toolkit::MenuItemAndStateList& get(const Stored& s) { return s; }
};

// A point that must lie on one of the screens: what bounds a walk's length.
struct ScreenPoint {
    QPoint point;
};
template <> struct Arg<ScreenPoint> {
    using Stored = ScreenPoint;
    static constexpr const char* kName = "point";
    static bool read(const QJsonValue& v, Stored& out) { return readPoint(v, out.point); }
    static const ScreenPoint& get(const Stored& s) { return s; }
};
// Empty when `point` is on a screen, else why not: the point and the screens' geometries.
VEL_AUTOMATION_EXPORT QString offScreenReason(const QPoint& point);

// Any JSON value; the method converts it where it knows the type it needs.
template <> struct Arg<QJsonValue> {
    using Stored = QJsonValue;
    static constexpr const char* kName = "value";
    static bool read(const QJsonValue& v, Stored& out) {
        if (v.isUndefined())
            return false;
        out = v;
        return true;
    }
    static const QJsonValue& get(const Stored& s) { return s; }
};

// Result<T>: a function's result as JSON.
template <class T> struct Result;

template <> struct Result<bool> {
    static constexpr const char* kName = "boolean";
    static QJsonValue write(bool v) { return v; }
};
template <> struct Result<int> {
    static constexpr const char* kName = "integer";
    static QJsonValue write(int v) { return v; }
};
template <> struct Result<QString> {
    static constexpr const char* kName = "text";
    static QJsonValue write(const QString& v) { return v; }
};
template <> struct Result<QStringList> {
    static constexpr const char* kName = "texts";
    static QJsonValue write(const QStringList& v) { return QJsonArray::fromStringList(v); }
};
template <> struct Result<QVariant> {
    static constexpr const char* kName = "value";
    static QJsonValue write(const QVariant& v) { return variantToJson(v); }
};
template <> struct Result<QVariantList> {
    static constexpr const char* kName = "list";
    static QJsonValue write(const QVariantList& v) { return variantToJson(v); }
};
template <> struct Result<VirtualKeyEntry> {
    static constexpr const char* kName = "virtual key";
    static QJsonValue write(const VirtualKeyEntry& v) {
        return QJsonObject{{"virtualKey", v.virtualKey}, {"needsShift", v.needsShift}};
    }
};
template <> struct Result<QJsonValue> {
    static constexpr const char* kName = "value";
    static QJsonValue write(const QJsonValue& v) { return v; }
};
template <> struct Result<QWidget*> {
    static constexpr const char* kName = "widget";
    static QJsonValue write(const QWidget* v) { return widgetToJson(v); }
};

} // namespace Vel_Automation
