// One client of the automation server: its socket and the part of a line that has arrived.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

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

    // Sends `reply` and waits, bounded, until it is written: the event loop will not run again.
    void answerBeforeQuit(const QByteArray& reply);

    // One of this client's queued requests was dropped because it cancelled it: `reply` says so.
    // Written at once, without reading on: the cancellation arrives while a line is being read.
    void dropRequest(const QByteArray& reply);

    // The failure reason this client's last request left.
    const QString& failureReason() const { return failureReason_; }
    void setFailureReason(const QString& reason) { failureReason_ = reason; }

private:
    bool mayRead() const;
    void repliesWritten();
    // Tells the server how much this connection holds now: its partial line and unsent replies.
    void reportWaitingBytes();
    // True when `line` cancels one of this client's requests: that is done at once, and the line
    // is not queued behind the request it cancels.
    bool takeCancellation(const QByteArray& line);

    Vel_AutomationServer* server_;
    QLocalSocket* socket_;
    QByteArray partial_;
    int pending_ = 0;
    bool closing_ = false;
    qint64 reportedBytes_ = 0;
    QString failureReason_;
};

} // namespace Vel_Automation
