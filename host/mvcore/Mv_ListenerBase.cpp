// Listeners: connecting by name, sending to the model, receiving its messages.
#include "Mv_ListenerBase.h"

#include "Mv_ConnectionDict.h"
#include "Mv_ConnectionEnvironment.h"
#include "Mv_LinkLock.h"
#include "Mv_ModelBase.h"

#include <algorithm>
#include <atomic>

namespace {

// Links a listener to at most one model, found by name in a registry, and passes messages both
// ways. The link is held on both sides, model_ here and listeners_ in the model, and both change
// under the link mutex. No message is delivered while that mutex is held.
quint64 nextListenerSerial() {
    static std::atomic<quint64> serial{0};
    return ++serial;
}

} // namespace

Mv_ListenerBase::Mv_ListenerBase() : serial_(nextListenerSerial()) {}

Mv_ListenerBase::~Mv_ListenerBase() {
    disconnect();
}

void Mv_ListenerBase::SetConnectionName(const QString& name) {
    Mv_LinkGuard lock(mv_linkMutex());
    name_ = name;
}

QString Mv_ListenerBase::connectionName() const {
    Mv_LinkGuard lock(mv_linkMutex());
    return name_;
}

bool Mv_ListenerBase::connect(const Mv_ConnectionEnvironment& environment) {
    Mv_ConnectionDict* dict = environment.dictionary();
    Mv_LinkGuard lock(mv_linkMutex());
    Mv_ModelBase* model = dict && !name_.isEmpty() ? dict->models_.value(name_, nullptr) : nullptr;
    // Rejoining the same model keeps the listener's place in the delivery order.
    if (model == model_ && model)
        return true;
    // The old link is dropped even when the lookup found nothing, so a failed connect leaves the
    // listener unconnected.
    detachLocked();
    if (!model || model->dying_)
        return false;
    model->listeners_.push_back(this);
    model_ = model;
    return true;
}

void Mv_ListenerBase::disconnect() {
    Mv_LinkGuard lock(mv_linkMutex());
    detachLocked();
}

bool Mv_ListenerBase::isConnectedToModel() const {
    Mv_LinkGuard lock(mv_linkMutex());
    return model_ && !model_->dying_;
}

bool Mv_ListenerBase::SendMessageToModel(const Mv_MessageInterface& message, bool synchronous) {
    Mv_ModelBase* model = nullptr;
    {
        Mv_LinkGuard lock(mv_linkMutex());
        if (!model_ || model_->dying_)
            return false;
        model = model_;
    }
    // Called without the lock: the mutex is not recursive, and a handler that connects or notifies
    // listeners would lock it again.
    return model->handleMessage(message, synchronous);
}

void Mv_ListenerBase::setReceiveMessageCB(ReceiveMessageCB callback) {
    callback_ = std::move(callback);
}

void Mv_ListenerBase::receiveMessage(const Mv_MessageInterface& message) {
    // A copy: the callback may replace itself or destroy this listener.
    const ReceiveMessageCB callback = callback_;
    if (callback)
        callback(message);
}

// The caller must hold the link mutex.
void Mv_ListenerBase::detachLocked() {
    if (!model_)
        return;
    auto& listeners = model_->listeners_;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
    model_ = nullptr;
}
