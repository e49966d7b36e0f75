// Base of every model: published by connection name, answers its listeners, notifies them.
#pragma once

#include "MvCoreExport.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <memory>
#include <utility>
#include <vector>

class Mv_ConnectionDict;
class Mv_ListenerBase;
class Mv_MessageInterface;

// Models and their listeners belong to one thread (the GUI thread); messages are delivered
// directly, on the caller's stack. Listeners and handlers may connect, disconnect or destroy
// listeners and models while a message is being delivered.
class MVCORE_EXPORT Mv_ModelBase {
public:
    Mv_ModelBase();
    // Withdraws the model, sends Mv_MsgModelDestroyed to its listeners and detaches them.
    virtual ~Mv_ModelBase();
    Mv_ModelBase(const Mv_ModelBase&) = delete;
    Mv_ModelBase& operator=(const Mv_ModelBase&) = delete;

    // A new name withdraws a published model; publish it again under the new name.
    void SetConnectionName(const QString& name);
    QString connectionName() const;

    // False for a null registry, an empty name, or a name published by another model. A model is
    // published in one registry at a time: publishing elsewhere withdraws it from the first.
    bool Publish(Mv_ConnectionDict* dict);
    // Removes the name from the registry; listeners already connected stay connected.
    void Withdraw();
    bool isPublished() const;

    // Delivers the message to every listener connected when the call starts and still connected
    // when its turn comes.
    void SendToListeners(const Mv_MessageInterface& message);
    int listenerCount() const;

protected:
    // Answers a message from a listener; true when it was handled. The default handles nothing.
    // Delivery is always immediate; synchronous is passed on as the sender gave it.
    virtual bool handleMessage(const Mv_MessageInterface& message, bool synchronous);

private:
    friend class Mv_ListenerBase;
    friend class Mv_ConnectionDict;
    using ListenerEntry = std::pair<Mv_ListenerBase*, quint64>;

    void withdrawLocked();
    bool isAttachedLocked(const ListenerEntry& entry) const;
    void deliverToListeners(const Mv_MessageInterface& message);

    QString name_;
    Mv_ConnectionDict* dict_ = nullptr;
    std::vector<Mv_ListenerBase*> listeners_;
    bool dying_ = false;
    // Shared with deliveries in progress, which stop when the model is destroyed under them.
    std::shared_ptr<bool> alive_;
};
