// Helpers of the connection framework tests.
#include "Mv_TestSupport.h"

#include <Mv_Messages.h>

// Makes the names, expected messages and recording listener shared by the connection tests: a
// received message and an expected one are both reduced to interface id, message id and payload,
// so whole vectors of them compare directly.
QString mvUniqueName(const char* stem) {
    static int counter = 0;
    return QString("MvTest.%1.%2").arg(stem).arg(++counter);
}

std::ostream& operator<<(std::ostream& out, const Mv_Received& received) {
    return out << "{interface " << received.interfaceId << ", message " << received.messageId
               << ", " << qPrintable(received.payload.toString()) << "}";
}

Mv_Received mvValueChanged(const QVariant& value) {
    return {Mv_SimpleValueNotificationInterfaceId, Mv_MsgValueChangedId, value};
}

Mv_Received mvReadOnlyChanged(bool readOnly) {
    return {Mv_SimpleValueNotificationInterfaceId, Mv_MsgReadOnlyChangedId, readOnly};
}

Mv_Received mvModelDestroyed() {
    return {Mv_RootNotificationInterfaceId, Mv_MsgModelDestroyedId, QVariant()};
}

namespace {

QVariant payloadOf(const Mv_MessageInterface& message) {
    if (const auto* changed = Mv_MsgValueChangedBase::from(message))
        return changed->variantValue();
    if (const auto* readOnly = Mv_MsgReadOnlyChanged::from(message))
        return readOnly->readOnly();
    return QVariant();
}

} // namespace

Mv_RecordingListener::Mv_RecordingListener(const QString& name) : listener(name) {
    // Set before connecting, so that nothing the model sends from then on is missed. The callback
    // holds this, so the recorder has to stay where it was built while it listens.
    listener.setReceiveMessageCB([this](const Mv_MessageInterface& message) {
        received.push_back({message.interfaceId(), message.messageId(), payloadOf(message)});
    });
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
}
