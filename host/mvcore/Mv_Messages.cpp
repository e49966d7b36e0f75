// Messages that do not depend on the value type.
#include "Mv_Messages.h"

namespace {

// Tells messages apart by a pair of ids instead of run-time type information. Each constructor
// stamps its class's fixed pair on the base, and each from() compares that pair before casting,
// giving null on a mismatch. A message with ids (2, 3) is an Mv_MsgGetVariant, so
// Mv_MsgSetVariant::from(), which expects (2, 4), returns null for it. Answers travel back through
// pointers the sender supplies.
template <class Msg>
const Msg* downcast(const Mv_MessageInterface& message, int interfaceId, int messageId) {
    // The cast itself checks nothing, so an id pair must belong to one class, or to a base that
    // every class using the pair derives from.
    return message.is(interfaceId, messageId) ? static_cast<const Msg*>(&message) : nullptr;
}

} // namespace

Mv_MsgGetVariant::Mv_MsgGetVariant(QVariant* place)
    : Mv_MessageInterface(Mv_SimpleValueBaseInterfaceId, Mv_MsgGetVariantId), place_(place) {}
Mv_MsgGetVariant::~Mv_MsgGetVariant() = default;
const Mv_MsgGetVariant* Mv_MsgGetVariant::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgGetVariant>(message, Mv_SimpleValueBaseInterfaceId, Mv_MsgGetVariantId);
}

// The value is copied into the message, but result is a borrowed pointer that must stay valid
// until the message is handled.
Mv_MsgSetVariant::Mv_MsgSetVariant(const QVariant& value, int* result)
    : Mv_MessageInterface(Mv_SimpleValueBaseInterfaceId, Mv_MsgSetVariantId), value_(value),
      result_(result) {}
Mv_MsgSetVariant::~Mv_MsgSetVariant() = default;
const Mv_MsgSetVariant* Mv_MsgSetVariant::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgSetVariant>(message, Mv_SimpleValueBaseInterfaceId, Mv_MsgSetVariantId);
}

Mv_MsgIsReadOnly::Mv_MsgIsReadOnly(bool* place)
    : Mv_MessageInterface(Mv_SimpleValueBaseInterfaceId, Mv_MsgIsReadOnlyId), place_(place) {}
Mv_MsgIsReadOnly::~Mv_MsgIsReadOnly() = default;
const Mv_MsgIsReadOnly* Mv_MsgIsReadOnly::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgIsReadOnly>(message, Mv_SimpleValueBaseInterfaceId, Mv_MsgIsReadOnlyId);
}

Mv_MsgReadOnlyChanged::Mv_MsgReadOnlyChanged(bool readOnly)
    : Mv_MessageInterface(Mv_SimpleValueNotificationInterfaceId, Mv_MsgReadOnlyChangedId),
      readOnly_(readOnly) {}
Mv_MsgReadOnlyChanged::~Mv_MsgReadOnlyChanged() = default;
const Mv_MsgReadOnlyChanged* Mv_MsgReadOnlyChanged::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgReadOnlyChanged>(message, Mv_SimpleValueNotificationInterfaceId,
                                           Mv_MsgReadOnlyChangedId);
}

// Notifications of all value types share one id pair; valueInterfaceId tells them apart, for
// example 16 for bool and 17 for int.
Mv_MsgValueChangedBase::Mv_MsgValueChangedBase(int valueInterfaceId)
    : Mv_MessageInterface(Mv_SimpleValueNotificationInterfaceId, Mv_MsgValueChangedId),
      valueInterfaceId_(valueInterfaceId) {}
Mv_MsgValueChangedBase::~Mv_MsgValueChangedBase() = default;
const Mv_MsgValueChangedBase* Mv_MsgValueChangedBase::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgValueChangedBase>(message, Mv_SimpleValueNotificationInterfaceId,
                                            Mv_MsgValueChangedId);
}

Mv_MsgModelDestroyed::Mv_MsgModelDestroyed()
    : Mv_MessageInterface(Mv_RootNotificationInterfaceId, Mv_MsgModelDestroyedId) {}
Mv_MsgModelDestroyed::~Mv_MsgModelDestroyed() = default;
const Mv_MsgModelDestroyed* Mv_MsgModelDestroyed::from(const Mv_MessageInterface& message) {
    return downcast<Mv_MsgModelDestroyed>(message, Mv_RootNotificationInterfaceId,
                                          Mv_MsgModelDestroyedId);
}
