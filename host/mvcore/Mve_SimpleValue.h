// A model holding one value of type T, answering the simple-value messages.
#pragma once

#include "Bim_Assert.h"
#include "Mv_ModelBase.h"
#include "Mvt_SimpleValue.h"

// Answers the typed interface of T and the simple-value base interface, nothing else. The owner's
// setValue and setReadOnly work whatever the read-only flag says; the flag only refuses the set
// messages of listeners.
template <class T> class Mve_SimpleValue : public Mv_ModelBase {
public:
    using Mvt = Mvt_SimpleValue<T>;

    explicit Mve_SimpleValue(const T& initial = T(), bool readOnly = false)
        : value_(initial), readOnly_(readOnly) {}

    T value() const { return value_; }
    // Mv_SetResultEqual when equal (nothing sent); else stores, sends MsgValueChanged and
    // returns Mv_SetResultStored.
    int setValue(const T& value) { return storeValue(value, nullptr); }

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) {
        if (readOnly == readOnly_)
            return;
        readOnly_ = readOnly;
        SendToListeners(Mv_MsgReadOnlyChanged(readOnly)); // last: a receiver may destroy us
    }

protected:
    bool handleMessage(const Mv_MessageInterface& message, bool) override {
        if (message.interfaceId() == Mvt::interfaceId())
            return handleTypedMessage(message);
        if (message.interfaceId() == Mv_SimpleValueBaseInterfaceId)
            return handleBaseMessage(message);
        return false;
    }

private:
    bool handleTypedMessage(const Mv_MessageInterface& message) {
        if (const auto* get = Mvt::MsgGet::from(message)) {
            if (!get->place())
                return false;
            *get->place() = value_;
            return true;
        }
        if (const auto* set = Mvt::MsgSet::from(message)) {
            if (readOnly_)
                return false;
            storeValue(set->value(), set->result());
            return true;
        }
        return false;
    }

    bool handleBaseMessage(const Mv_MessageInterface& message) {
        if (const auto* get = Mv_MsgGetVariant::from(message)) {
            if (!get->place())
                return false;
            *get->place() = QVariant::fromValue(value_);
            return true;
        }
        if (const auto* set = Mv_MsgSetVariant::from(message))
            return handleMsgSetVariant(*set);
        if (const auto* query = Mv_MsgIsReadOnly::from(message)) {
            if (!query->place())
                return false;
            *query->place() = readOnly_;
            return true;
        }
        return false;
    }

    bool handleMsgSetVariant(const Mv_MsgSetVariant& set) {
        if (readOnly_)
            return false;
        if (set.value().userType() != qMetaTypeId<T>()) {
            Bim_Assert::handleFailedAssert(
                "0 && \"Mve_SimpleValue<T,TMvt_Type>::handleMsgSetVariant - Value for variant set "
                "operation is of wrong type!\"",
                "Mve_SimpleValue", 268);
            return false;
        }
        storeValue(set.value().template value<T>(), set.result());
        return true;
    }

    // The result is written before listeners hear of the change, and nothing of this model is
    // touched after the notification: a receiver may destroy the model.
    int storeValue(const T& value, int* resultPlace) {
        const int result = value == value_ ? Mv_SetResultEqual : Mv_SetResultStored;
        if (resultPlace)
            *resultPlace = result;
        if (result == Mv_SetResultEqual)
            return result;
        value_ = value;
        SendToListeners(typename Mvt::MsgValueChanged(value_));
        return result;
    }

    T value_;
    bool readOnly_;
};
