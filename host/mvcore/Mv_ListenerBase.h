// Base of every listener: connects by name to a published model, sends it messages and
// receives its notifications.
#pragma once

#include "MvCoreExport.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>

class Mv_ConnectionEnvironment;
class Mv_MessageInterface;
class Mv_ModelBase;

class MVCORE_EXPORT Mv_ListenerBase {
public:
    using ReceiveMessageCB = std::function<void(const Mv_MessageInterface&)>;

    Mv_ListenerBase();
    // Detaches from the model, if any.
    virtual ~Mv_ListenerBase();
    Mv_ListenerBase(const Mv_ListenerBase&) = delete;
    Mv_ListenerBase& operator=(const Mv_ListenerBase&) = delete;

    // Takes effect at the next connect().
    void SetConnectionName(const QString& name);
    QString connectionName() const;

    // Joins the model published under the connection name in the environment's registry, leaving
    // any model joined before. False (and not connected) when no model is published under the
    // name or the name is empty. A model published later is not joined: connect again.
    bool connect(const Mv_ConnectionEnvironment& environment);
    void disconnect();
    bool isConnectedToModel() const;

    // Passes the message to the model; true when the model handled it, false when not connected.
    // The model answers before this returns, whatever synchronous says.
    bool SendMessageToModel(const Mv_MessageInterface& message, bool synchronous);

    // Called with every message the model sends to its listeners (empty: none).
    void setReceiveMessageCB(ReceiveMessageCB callback);

protected:
    // Receives the model's messages; the default calls the receive callback.
    virtual void receiveMessage(const Mv_MessageInterface& message);

private:
    friend class Mv_ModelBase;

    void detachLocked();

    QString name_;
    Mv_ModelBase* model_ = nullptr;
    const quint64 serial_; // tells a listener from a later one at the same address
    ReceiveMessageCB callback_;
};
