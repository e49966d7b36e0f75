// The simple-value interface over a value type T: its typed interface id and its messages.
#pragma once

#include "Mv_Interfaces.h"
#include "Mv_MessageInterface.h"
#include "Mv_Messages.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <typeinfo>

// The typed interface id of T. Types without a fixed id are registered in MvCore by type name,
// so every library that instantiates this template gets the same id.
template <class T> struct Mv_ValueInterface {
    static int id() {
        static const int registered = Mv_Interfaces::registeredInterfaceId(typeid(T).name());
        return registered;
    }
};
template <> struct Mv_ValueInterface<bool> {
    static int id() { return Mv_BoolValueInterfaceId; }
};
template <> struct Mv_ValueInterface<int> {
    static int id() { return Mv_IntValueInterfaceId; }
};
template <> struct Mv_ValueInterface<double> {
    static int id() { return Mv_DoubleValueInterfaceId; }
};
template <> struct Mv_ValueInterface<QString> {
    static int id() { return Mv_StringValueInterfaceId; }
};

// Set results written into a set message's result place (and returned by setValue).
constexpr int Mv_SetResultStored = 0; // the value was different: stored and notified
constexpr int Mv_SetResultEqual = 2;  // the value was equal: nothing changed, nothing sent

// T must be copyable, comparable with == and known to QVariant (a Qt metatype).
template <class T> struct Mvt_SimpleValue {
    using ValueType = T;

    static int interfaceId() { return Mv_ValueInterface<T>::id(); }

    // Answers the value into the place; a null place is not answered.
    class MsgGet : public Mv_MessageInterface {
    public:
        explicit MsgGet(T* place)
            : Mv_MessageInterface(Mv_ValueInterface<T>::id(), Mv_MsgGetId), place_(place) {}
        T* place() const { return place_; }
        static const MsgGet* from(const Mv_MessageInterface& message) {
            return message.is(Mv_ValueInterface<T>::id(), Mv_MsgGetId)
                       ? static_cast<const MsgGet*>(&message)
                       : nullptr;
        }

    private:
        T* place_;
    };

    // Sets the value; the set result goes into result when there is one.
    class MsgSet : public Mv_MessageInterface {
    public:
        explicit MsgSet(const T& value, int* result = nullptr)
            : Mv_MessageInterface(Mv_ValueInterface<T>::id(), Mv_MsgSetId), value_(value),
              result_(result) {}
        const T& value() const { return value_; }
        int* result() const { return result_; }
        static const MsgSet* from(const Mv_MessageInterface& message) {
            return message.is(Mv_ValueInterface<T>::id(), Mv_MsgSetId)
                       ? static_cast<const MsgSet*>(&message)
                       : nullptr;
        }

    private:
        T value_;
        int* result_;
    };

    // Notification: the value changed to value().
    class MsgValueChanged : public Mv_MsgValueChangedBase {
    public:
        explicit MsgValueChanged(const T& value)
            : Mv_MsgValueChangedBase(Mv_ValueInterface<T>::id()), value_(value) {}
        const T& value() const { return value_; }
        QVariant variantValue() const override { return QVariant::fromValue(value_); }
        // Null also for a value-changed notification of another value type.
        static const MsgValueChanged* from(const Mv_MessageInterface& message) {
            const Mv_MsgValueChangedBase* changed = Mv_MsgValueChangedBase::from(message);
            if (!changed || changed->valueInterfaceId() != Mv_ValueInterface<T>::id())
                return nullptr;
            return static_cast<const MsgValueChanged*>(changed);
        }

    private:
        T value_;
    };

    using MsgGetVariant = Mv_MsgGetVariant;
    using MsgSetVariant = Mv_MsgSetVariant;
    using MsgIsReadOnly = Mv_MsgIsReadOnly;
    using MsgReadOnlyChanged = Mv_MsgReadOnlyChanged;
};
