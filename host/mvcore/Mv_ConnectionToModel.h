// A listener on a model of the interface Mvt (for example Mvt_SimpleValue<bool>), with typed
// get and set helpers.
#pragma once

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ListenerBase.h"
#include "Mvt_SimpleValue.h"

#include <QtCore/QString>

template <class Mvt> class Mv_ConnectionToModel : public Mv_ListenerBase {
public:
    using ValueType = typename Mvt::ValueType;

    Mv_ConnectionToModel() = default;
    // Sets the connection name only; connect() joins the model.
    explicit Mv_ConnectionToModel(const QString& name) { SetConnectionName(name); }

    // A synchronous get into place; false (place untouched) when no model answered.
    bool getValue(ValueType* place) {
        return place && SendMessageToModel(typename Mvt::MsgGet(place), true);
    }

    // The set result of the model, or -1 when no model answered (none, or read-only).
    int setValue(const ValueType& value) {
        int result = -1;
        SendMessageToModel(typename Mvt::MsgSet(value, &result), true);
        return result;
    }
};
