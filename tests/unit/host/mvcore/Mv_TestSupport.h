// Helpers of the connection framework tests: unique names and a listener that records messages.
#pragma once

#include <Mv_ConnectionDict.h>
#include <Mv_ConnectionEnvironment.h>
#include <Mv_ConnectionToModel.h>
#include <Mve_SimpleValue.h>

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <ostream>
#include <vector>

using Mvt_Bool = Mvt_SimpleValue<bool>;
using Mvt_Text = Mvt_SimpleValue<QString>;
using Mv_BoolListener = Mv_ConnectionToModel<Mvt_Bool>;
using Mv_TextListener = Mv_ConnectionToModel<Mvt_Text>;

// A fresh connection name per call, so tests sharing the process registry never meet.
QString mvUniqueName(const char* stem);

// What a listener received, reduced to comparable values.
struct Mv_Received {
    int interfaceId;
    int messageId;
    QVariant payload; // the new value or read-only flag; invalid for other messages
    bool operator==(const Mv_Received& other) const {
        return interfaceId == other.interfaceId && messageId == other.messageId &&
               payload == other.payload;
    }
};
std::ostream& operator<<(std::ostream& out, const Mv_Received& received);

Mv_Received mvValueChanged(const QVariant& value);
Mv_Received mvReadOnlyChanged(bool readOnly);
Mv_Received mvModelDestroyed();

// A bool listener connected by name that keeps every message its model sends.
class Mv_RecordingListener {
public:
    explicit Mv_RecordingListener(const QString& name);
    Mv_BoolListener listener;
    std::vector<Mv_Received> received;
};

template <class T> void mvPublish(Mve_SimpleValue<T>& model, const QString& name) {
    model.SetConnectionName(name);
    model.Publish(Mv_ConnectionDict::Singleton());
}
