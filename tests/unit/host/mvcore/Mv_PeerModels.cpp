// Test peer library: its own instantiations of the value templates.
#include "Mv_PeerModels.h"

#include <Mv_ConnectionDict.h>
#include <Mv_ConnectionEnvironment.h>
#include <Mv_ConnectionToModel.h>
#include <Mve_SimpleValue.h>

namespace {

// Creates and reads models with templates instantiated in this library, behind plain functions
// that the tests can call. Publishing allocates a model, names it, enters it in the process
// registry and returns it as a base pointer for the caller to delete; reading joins whatever model
// bears the name.
template <class T> Mv_ModelBase* publish(const QString& name, const T& value) {
    auto* model = new Mve_SimpleValue<T>(value);
    model->SetConnectionName(name);
    model->Publish(Mv_ConnectionDict::Singleton());
    return model;
}

template <class T> bool read(const QString& name, T* place) {
    // Lives for this one read only, so the model loses the listener again on return.
    Mv_ConnectionToModel<Mvt_SimpleValue<T>> listener(name);
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
    return listener.getValue(place);
}

} // namespace

Mv_ModelBase* mvPeerPublishBool(const QString& name, bool value) {
    return publish(name, value);
}
Mv_ModelBase* mvPeerPublishText(const QString& name, const QString& value) {
    return publish(name, value);
}
Mv_ModelBase* mvPeerPublishInt64(const QString& name, qint64 value) {
    return publish(name, value);
}

void mvPeerSetBool(Mv_ModelBase* model, bool value) {
    // The cast is unchecked: the model must hold a bool, as those from mvPeerPublishBool do.
    static_cast<Mve_SimpleValue<bool>*>(model)->setValue(value);
}

bool mvPeerReadBool(const QString& name, bool* place) {
    return read(name, place);
}
bool mvPeerReadText(const QString& name, QString* place) {
    return read(name, place);
}

int mvPeerInt64InterfaceId() {
    return Mvt_SimpleValue<qint64>::interfaceId();
}
