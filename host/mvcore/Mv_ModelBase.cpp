// Models: publication, delivery to listeners, and detaching on destruction.
#include "Mv_ModelBase.h"

#include "Mv_ConnectionDict.h"
#include "Mv_LinkLock.h"
#include "Mv_ListenerBase.h"
#include "Mv_Messages.h"

#include <algorithm>

// Publishes a model under a name, hands messages to its connected listeners and unlinks everything
// when it dies. Functions ending in Locked expect the caller to hold the link mutex; delivery
// releases it before each receiver runs, because receivers may connect, disconnect or destroy
// objects. A snapshot of the listeners and the shared alive_ flag keep that loop valid meanwhile.
Mv_ModelBase::Mv_ModelBase() : alive_(std::make_shared<bool>(true)) {}

Mv_ModelBase::~Mv_ModelBase() {
    {
        Mv_LinkGuard lock(mv_linkMutex());
        withdrawLocked();
        dying_ = true; // from here on listeners read as disconnected
    }
    // Sent while the listeners are still attached, since delivery skips detached ones; dying_ is
    // already set, so they cannot send back.
    deliverToListeners(Mv_MsgModelDestroyed());
    {
        Mv_LinkGuard lock(mv_linkMutex());
        for (Mv_ListenerBase* listener : listeners_)
            listener->model_ = nullptr;
        listeners_.clear();
    }
    *alive_ = false;
}

void Mv_ModelBase::SetConnectionName(const QString& name) {
    Mv_LinkGuard lock(mv_linkMutex());
    if (name == name_)
        return;
    // Must precede the rename: withdrawal looks the registry entry up by the old name.
    withdrawLocked();
    name_ = name;
}

QString Mv_ModelBase::connectionName() const {
    Mv_LinkGuard lock(mv_linkMutex());
    return name_;
}

bool Mv_ModelBase::Publish(Mv_ConnectionDict* dict) {
    Mv_LinkGuard lock(mv_linkMutex());
    if (!dict || name_.isEmpty() || dying_)
        return false;
    Mv_ModelBase* holder = dict->models_.value(name_, nullptr);
    if (holder == this)
        return true;
    if (holder)
        return false;
    // Reached only when the name is free, so a refused Publish leaves an earlier publication in
    // place.
    withdrawLocked();
    dict->models_.insert(name_, this);
    dict_ = dict;
    return true;
}

void Mv_ModelBase::Withdraw() {
    Mv_LinkGuard lock(mv_linkMutex());
    withdrawLocked();
}

bool Mv_ModelBase::isPublished() const {
    Mv_LinkGuard lock(mv_linkMutex());
    return dict_ != nullptr;
}

void Mv_ModelBase::SendToListeners(const Mv_MessageInterface& message) {
    deliverToListeners(message);
}

int Mv_ModelBase::listenerCount() const {
    Mv_LinkGuard lock(mv_linkMutex());
    return static_cast<int>(listeners_.size());
}

bool Mv_ModelBase::handleMessage(const Mv_MessageInterface&, bool) {
    return false;
}

void Mv_ModelBase::withdrawLocked() {
    if (!dict_)
        return;
    auto published = dict_->models_.find(name_);
    if (published != dict_->models_.end() && published.value() == this)
        dict_->models_.erase(published);
    dict_ = nullptr;
}

bool Mv_ModelBase::isAttachedLocked(const ListenerEntry& entry) const {
    auto found = std::find(listeners_.begin(), listeners_.end(), entry.first);
    // The address is matched first, so a destroyed listener is not dereferenced: its destructor
    // took it off the list.
    return found != listeners_.end() && (*found)->serial_ == entry.second;
}

void Mv_ModelBase::deliverToListeners(const Mv_MessageInterface& message) {
    // Keeps the flag readable after a receiver destroys the model, when the member alive_ itself
    // is gone.
    const std::shared_ptr<bool> alive = alive_;
    std::vector<ListenerEntry> snapshot;
    {
        Mv_LinkGuard lock(mv_linkMutex());
        snapshot.reserve(listeners_.size());
        for (Mv_ListenerBase* listener : listeners_)
            snapshot.emplace_back(listener, listener->serial_);
    }
    for (const ListenerEntry& entry : snapshot) {
        if (!*alive)
            return; // a receiver destroyed this model
        {
            Mv_LinkGuard lock(mv_linkMutex());
            if (!isAttachedLocked(entry))
                continue; // detached or destroyed by an earlier receiver
        }
        entry.first->receiveMessage(message);
    }
}
