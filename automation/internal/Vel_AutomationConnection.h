// One client of the automation server: its socket and the part of a line that has arrived.
#pragma once

#include <QByteArray>
#include <QObject>

class QLocalSocket;

namespace Vel_Automation {

class Vel_AutomationServer;

class Vel_AutomationConnection : public QObject {
    Q_OBJECT
public:
    Vel_AutomationConnection(Vel_AutomationServer* server, QLocalSocket* socket);
    // Closes the socket and tells the server, which may accept the next client then.
    ~Vel_AutomationConnection() override;

    // Sends a reply (empty: nothing) for one of this client's requests and reads on if the
    // client was held back.
    void answer(const QByteArray& reply);
    // Sends the error for a line over the limit and closes the connection once it is sent.
    void refuseOversized(const QByteArray& reply);

    // Reads what has arrived, line by line, while this client is not held back.
    void readAvailable();

    // Reply bytes written and not yet taken by the client.
    qint64 unsentBytes() const;

private:
    bool mayRead() const;
    void repliesWritten();
    // Tells the server how much this connection holds now: its partial line and unsent replies.
    void reportWaitingBytes();

    Vel_AutomationServer* server_;
    QLocalSocket* socket_;
    QByteArray partial_;
    int pending_ = 0;
    bool closing_ = false;
    qint64 reportedBytes_ = 0;
};

} // namespace Vel_Automation
