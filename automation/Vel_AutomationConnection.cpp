#include "Vel_AutomationConnection.h"

#include "Vel_AutomationProtocol.h"
#include "Vel_AutomationRequests.h"
#include "Vel_AutomationServer.h"

#include <QLocalSocket>

namespace {

// Qt reads at most this much ahead of us, so a client that floods waits in the kernel.
const qint64 kReadChunkBytes = qint64{64} * 1024;
// A client with this many requests waiting is not read until some are answered.
const int kMaxPendingRequests = 256;
// How long a reply sent as the application quits may take to be written.
const int kQuitFlushMs = 1000;

} // namespace

namespace Vel_Automation {

Vel_AutomationConnection::Vel_AutomationConnection(Vel_AutomationServer* server,
                                                   QLocalSocket* socket)
    : QObject(server), server_(server), socket_(socket) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadChunkBytes);
    connect(socket_, &QLocalSocket::readyRead, this, &Vel_AutomationConnection::readAvailable);
    connect(socket_, &QLocalSocket::bytesWritten, this, &Vel_AutomationConnection::repliesWritten);
    connect(socket_, &QLocalSocket::disconnected, this, &QObject::deleteLater);
}

Vel_AutomationConnection::~Vel_AutomationConnection() {
    // The descriptor is closed before the server hears of it, so that a server out of
    // descriptors can take the next client at once.
    disconnect(socket_, nullptr, this, nullptr);
    delete socket_;
    socket_ = nullptr;
    server_->addWaitingBytes(-reportedBytes_);
    server_->connectionClosed(this);
}

qint64 Vel_AutomationConnection::unsentBytes() const {
    return socket_ ? socket_->bytesToWrite() : 0;
}

bool Vel_AutomationConnection::mayRead() const {
    // A client with nothing waiting may always finish its line, so that every well-behaved
    // client goes on however much the others hold.
    return !closing_ && pending_ < kMaxPendingRequests &&
           (pending_ == 0 || server_->hasRoomForWaitingBytes());
}

void Vel_AutomationConnection::reportWaitingBytes() {
    const qint64 held = partial_.size() + unsentBytes();
    server_->addWaitingBytes(held - reportedBytes_);
    reportedBytes_ = held;
}

void Vel_AutomationConnection::repliesWritten() {
    reportWaitingBytes();
    if (unsentBytes() == 0)
        server_->repliesTaken();
    readAvailable();
}

void Vel_AutomationConnection::readAvailable() {
    while (mayRead() && socket_->bytesAvailable() > 0) {
        // Never more than one byte past the limit of the line being read.
        const qint64 room = kMaxRequestBytes + 1 - partial_.size();
        const QByteArray chunk = socket_->read(qMin(room, kReadChunkBytes));
        if (chunk.isEmpty())
            break;
        partial_.append(chunk);
        int start = 0;
        for (int end; !closing_ && (end = partial_.indexOf('\n', start)) >= 0; start = end + 1) {
            QByteArray line = partial_.mid(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > kMaxRequestBytes) {
                closing_ = true;
                ++pending_;
                server_->enqueue(this, QByteArray(), true);
            } else if (!line.trimmed().isEmpty() && !takeCancellation(line)) {
                ++pending_;
                server_->enqueue(this, line, false);
            }
        }
        partial_.remove(0, start);
        if (!closing_ && partial_.size() > kMaxRequestBytes) {
            closing_ = true;
            ++pending_;
            server_->enqueue(this, QByteArray(), true);
        }
        if (closing_)
            partial_.clear();
        // Before the next chunk: the lines just queued are counted by the server already.
        reportWaitingBytes();
    }
}

void Vel_AutomationConnection::answerBeforeQuit(const QByteArray& reply) {
    if (socket_->state() != QLocalSocket::ConnectedState)
        return;
    socket_->write(reply);
    socket_->flush();
    if (socket_->bytesToWrite() > 0)
        socket_->waitForBytesWritten(kQuitFlushMs);
}

bool Vel_AutomationConnection::takeCancellation(const QByteArray& line) {
    QJsonValue id;
    if (!isCancellation(line, id))
        return false;
    server_->cancel(this, id);
    return true;
}

void Vel_AutomationConnection::answer(const QByteArray& reply) {
    --pending_;
    if (!reply.isEmpty() && socket_->state() == QLocalSocket::ConnectedState)
        socket_->write(reply);
    reportWaitingBytes();
    readAvailable();
}

void Vel_AutomationConnection::dropRequest(const QByteArray& reply) {
    --pending_;
    if (socket_->state() == QLocalSocket::ConnectedState)
        socket_->write(reply);
}

void Vel_AutomationConnection::refuseOversized(const QByteArray& reply) {
    --pending_;
    if (socket_->state() != QLocalSocket::ConnectedState)
        return;
    socket_->write(reply);
    reportWaitingBytes();
    // Closes once the reply is written; the rest of the client's data is never read.
    socket_->disconnectFromServer();
}

} // namespace Vel_Automation
