/*
 * Listens on a local socket and runs the requests of its clients one at a time inside a single
 * scheduler task. The socket notifier leads to acceptPending() and adopt(), which make a
 * connection; its lines enter one shared queue through enqueue(), and serveRequests() takes them
 * out, runs them and hands each reply back to its connection. The count of waiting bytes ties both
 * ends together: without room, requests of clients with unsent replies are held, and regained room
 * sets the connections reading again. A request may let other code run meanwhile, so cancelling,
 * quitting and even destroying the server can happen in the middle of one.
 */
#include "Vel_AutomationServer.h"

#include "Vel_AutomationConnection.h"
#include "Vel_AutomationMethods.h"
#include "Vel_AutomationProtocol.h"
#include "Vel_AutomationRequests.h"
#include "Vel_AutomationSecurity.h"

#include "Mv_ConnectionDict.h"
#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mve_SimpleValue.h"
#include "Mvt_SimpleValue.h"
#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both the lookup and the server's own publication use this name, so they have to stay the same.
const char* const kTaskNameConnection = "AutomationTaskName";

QString publishedTaskName() {
    Mv_ConnectionToModel<Mvt_SimpleValue<QString>> connection;
    connection.SetConnectionName(kTaskNameConnection);
    connection.connect(Mv_ConnectionEnvironment::blankEnvironment());
    QString name;
    // Without a connected model the text stays empty, which resolveTaskName() takes to mean that
    // nothing is published.
    if (connection.isConnectedToModel())
        connection.SendMessageToModel(Mvt_SimpleValue<QString>::MsgGet(&name), false);
    return name;
}

void refuse(const QString& path, const QString& reason) {
    qWarning("vel automation: not listening on %s: %s", qPrintable(path), qPrintable(reason));
}

} // namespace

namespace Vel_Automation {

Vel_AutomationServer::Vel_AutomationServer(const Vel_AutomationMethods& methods, QObject* parent)
    : QObject(parent), methods_(methods) {
    // Single shot: a retry that fails again starts the timer anew through pauseAccepting().
    acceptRetry_.setSingleShot(true);
    acceptRetry_.setInterval(kAcceptRetryMs);
    connect(&acceptRetry_, &QTimer::timeout, this, [this] { resumeAccepting(); });
}

Vel_AutomationServer::~Vel_AutomationServer() {
    // Set before anything is torn down, so that connections closing below post no new accept and
    // freed bytes post no resume.
    stopping_ = true;
    // The task ends at its next turn; until then it holds no pointer into this object.
    if (task_)
        task_->setReady(true);
    // The notifier goes before placed_.remove() closes the descriptor it watches.
    delete notifier_;
    notifier_ = nullptr;
    // A copy of the set, so that a connectionClosed() call during the deletion cannot disturb the
    // iteration.
    const QList<Vel_AutomationConnection*> open = connections_.values();
    qDeleteAll(open);
    placed_.remove();
}

bool Vel_AutomationServer::start(const QString& path) {
    // Placing the socket comes first: if it is refused, no signal is connected, no task is added
    // and no name is published.
    const QString reason = placed_.place(path, kListenBacklog);
    if (!reason.isEmpty()) {
        refuse(path, reason);
        return false;
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &Vel_AutomationServer::answerBeforeQuit);
    socketPath_ = path;
    notifier_ = new QSocketNotifier(placed_.listener(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    accepting_ = true;
    taskName_ = resolveTaskName();
    // The task can outlive the server, so it gets a guarded pointer and does nothing if the server
    // is gone before its first turn.
    QPointer<Vel_AutomationServer> self(this);
    task_ = TaskScheduler::instance()->addTask(taskName_.toStdString(), [self] {
        if (self)
            self->serveRequests();
    });
    return true;
}

QString Vel_AutomationServer::resolveTaskName() {
    // A name that is already published wins; otherwise the default one is published and kept alive
    // by the member for as long as the server needs it.
    QString published = publishedTaskName();
    if (!published.isEmpty())
        return published;
    // Published where the host publishes nothing, so that the toolkit's resumes and data-model
    // waits find this task as they find a host's testing task.
    publishedTaskName_ =
        std::make_unique<Mve_SimpleValue<QString>>(QString(kDefaultTaskName), false);
    publishedTaskName_->SetConnectionName(kTaskNameConnection);
    publishedTaskName_->Publish(Mv_ConnectionDict::Singleton());
    return kDefaultTaskName;
}

// Accepts until the non-blocking listener reports that nobody waits. Reached from the notifier,
// the retry timer and a closed connection, so it also serves as the way out of a pause.
void Vel_AutomationServer::acceptPending() {
    acceptRetry_.stop();
    if (stopping_)
        return;
    for (;;) {
        if (connections_.size() >= kMaxConnections) {
            pauseAccepting(Pause::ConnectionLimit, 0);
            return;
        }
        const int descriptor =
            ::accept4(placed_.listener(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            adopt(descriptor);
            continue;
        }
        const int error = errno;
        // These errors concern a single attempt or a client that has already left, so the next one
        // is tried at once.
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Every waiting client is in: whatever held accepting back is over.
            pauseLogged_ = false;
            accepting_ = true;
            notifier_->setEnabled(true);
            return;
        }
        // Out of descriptors or memory: the client stays in the listen queue meanwhile.
        pauseAccepting(Pause::AcceptFailed, error);
        return;
    }
}

// Takes over the descriptor: it is closed here by hand until the QLocalSocket has accepted it, and
// belongs to that socket from then on.
void Vel_AutomationServer::adopt(int descriptor) {
    unsigned peer = 0;
    if (!peerIsOwner(descriptor, &peer)) {
        qWarning("vel automation: closed a connection from user %u, not this application's user",
                 peer);
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(descriptor);
        return;
    }
    auto* connection = new Vel_AutomationConnection(this, socket);
    // Registered before the first read, so that a close reported during that read finds the
    // connection in the set.
    connections_.insert(connection);
    connection->readAvailable();
}

void Vel_AutomationServer::pauseAccepting(Pause why, int error) {
    // Level-triggered: left enabled, the waiting client would wake the loop at once, forever.
    accepting_ = false;
    notifier_->setEnabled(false);
    // At the connection limit no timer is needed, since a closing connection resumes accepting; a
    // failed accept may clear up without one closing.
    if (why == Pause::AcceptFailed)
        acceptRetry_.start();
    if (pauseLogged_)
        return;
    pauseLogged_ = true;
    if (why == Pause::ConnectionLimit)
        qWarning("vel automation: %d clients at once on %s: the next is accepted when one of "
                 "them closes",
                 kMaxConnections, qPrintable(socketPath_));
    else
        qWarning("vel automation: cannot accept a client on %s (%s): accepting again when a "
                 "connection closes",
                 qPrintable(socketPath_), std::strerror(error));
}

void Vel_AutomationServer::resumeAccepting() {
    // A posted call or the timer may arrive after accepting has already resumed, and then there is
    // nothing to do.
    if (!accepting_ && !stopping_ && notifier_)
        acceptPending();
}

void Vel_AutomationServer::connectionClosed(Vel_AutomationConnection* connection) {
    connections_.remove(connection);
    // After the connection is gone: its descriptor is free by then.
    if (!stopping_ && !accepting_)
        QMetaObject::invokeMethod(
            this, [this] { resumeAccepting(); }, Qt::QueuedConnection);
}

void Vel_AutomationServer::enqueue(Vel_AutomationConnection* connection, const QByteArray& line,
                                   bool oversized) {
    queue_.enqueue(Request{connection, line, oversized});
    addWaitingBytes(line.size());
    wakeIfRunnable();
}

// Acts on crossings of the limit, not on the level: losing room logs a warning, regaining it posts
// one resume. It must therefore see each change as a single delta, positive when bytes arrive and
// negative when they leave.
void Vel_AutomationServer::addWaitingBytes(qint64 delta) {
    const bool hadRoom = hasRoomForWaitingBytes();
    waitingBytes_ += delta;
    if (stopping_)
        return;
    if (hadRoom && !hasRoomForWaitingBytes() && !waitingLogged_) {
        waitingLogged_ = true;
        qWarning("vel automation: %lld bytes wait across the clients of %s: each is read on as "
                 "its requests run and its replies are read",
                 static_cast<long long>(waitingBytes_), qPrintable(socketPath_));
    }
    // The gap keeps a total that hovers near the limit from filling the log: after a warning, a
    // dip to 60% of kMaxWaitingBytes leaves it silent, while a fall to 40% lets the next shortage
    // be logged.
    if (waitingBytes_ < kMaxWaitingBytes / 2)
        waitingLogged_ = false;
    // Posted: the connection that freed the room may be in the middle of reading.
    if (!hadRoom && hasRoomForWaitingBytes() && !resumePosted_) {
        // Several crossings before the event loop runs share one posted call.
        resumePosted_ = true;
        QMetaObject::invokeMethod(
            this, [this] { resumeHeldConnections(); }, Qt::QueuedConnection);
    }
}

void Vel_AutomationServer::resumeHeldConnections() {
    // Cleared before the reads, because they can use up the room again and a later release must be
    // able to post another resume.
    resumePosted_ = false;
    const QList<Vel_AutomationConnection*> open = connections_.values();
    for (Vel_AutomationConnection* connection : open)
        connection->readAvailable();
    // Queued requests held back for lack of room may run now, even if no connection had anything
    // new to read.
    wakeIfRunnable();
}

void Vel_AutomationServer::repliesTaken() {
    wakeIfRunnable();
}

// Requests of closed connections and oversized ones pass at once, as they are dropped or refused
// without running. Others need room for waiting bytes or a client that has no unsent replies, so
// that a client that does not read cannot pile up more.
bool Vel_AutomationServer::mayRun(const Request& request) const {
    return !request.connection || request.oversized || hasRoomForWaitingBytes() ||
           request.connection->unsentBytes() == 0;
}

// Skips held requests instead of waiting for them: if entry 0 belongs to a client with unsent
// replies and there is no room, but entry 1's client has none, the result is 1. It is -1 when
// nothing may run.
int Vel_AutomationServer::nextRunnable() const {
    for (int i = 0; i < queue_.size(); ++i)
        if (mayRun(queue_.at(i)))
            return i;
    return -1;
}

void Vel_AutomationServer::wakeIfRunnable() {
    // Only the idle wait in serveRequests() may be ended here. A task that has yielded inside a
    // running request waits for something else and must not be made ready by a new line.
    if (idle_ && task_ && nextRunnable() >= 0)
        task_->setReady(true);
}

void Vel_AutomationServer::serveRequests() {
    TaskScheduler* scheduler = TaskScheduler::instance();
    TaskSchedulerTask* task = scheduler->currentTask();
    QPointer<Vel_AutomationServer> self(this);
    while (self && !self->stopping_) {
        // A client's requests keep their order: while its replies wait unread, none of them runs.
        const int next = nextRunnable();
        if (next < 0) {
            // The flag is set before yielding so that wakeIfRunnable() can end the wait. After the
            // yield the guarded pointer is checked before any member is touched, because the
            // destructor wakes the task too.
            idle_ = true;
            task->setReady(false);
            scheduler->yieldToScheduler();
            if (!self)
                return;
            idle_ = false;
            continue;
        }
        // Taken out as a copy, so that changes to the queue during the run leave it intact;
        // running_ points to this copy.
        const Request request = queue_.takeAt(next);
        addWaitingBytes(-request.line.size());
        // Nobody waits for the requests of a closed connection.
        if (!request.connection)
            continue;
        if (request.oversized) {
            if (request.connection)
                request.connection->refuseOversized(oversizedRequestReply());
            continue;
        }
        const QByteArray reply = runRequest(request);
        // The request may have run long: this server or the client may be gone by now.
        if (!self)
            return;
        if (request.connection)
            request.connection->answer(reply);
    }
}

QByteArray Vel_AutomationServer::runRequest(const Request& request) {
    // Each client has a reason of its own; one whose connection is gone keeps none.
    QString reason = request.connection ? request.connection->failureReason() : QString();
    // Lets cancel() and answerBeforeQuit() find the request while it runs; both flags start afresh
    // for each one.
    running_ = &request;
    runningCancelled_ = false;
    runningAnswered_ = false;
    QPointer<Vel_AutomationServer> self(this);
    // A client that closed its connection has given up on the request too.
    setCancellationCheck(
        [self, &request] { return !self || self->runningCancelled_ || !request.connection; });
    QByteArray reply =
        runClientRequest(reason, [&] { return handleRequest(request.line, methods_); });
    // The check refers to the caller's copy of the request, so it has to be gone before that copy
    // is.
    setCancellationCheck({});
    if (!self)
        return reply;
    running_ = nullptr;
    if (request.connection)
        request.connection->setFailureReason(reason);
    // Already answered as the application began to quit: nothing more is sent.
    if (runningAnswered_)
        return QByteArray();
    // Whatever the request got done before it saw the cancellation, its client has been told it
    // would not wait: the reply says the request was cancelled, with the reason it left.
    if (runningCancelled_ && request.connection)
        return withReason(cancelledReply(requestId(request.line)), reason);
    return reply;
}

// Runs on aboutToQuit, when the current request may not return in time to be answered. The reply
// carries true if the method's description gives "false" as its failure value, and null otherwise.
void Vel_AutomationServer::answerBeforeQuit() {
    if (!running_ || !running_->connection || runningAnswered_)
        return;
    const QByteArray line = running_->line;
    const QString method = QJsonDocument::fromJson(line).object().value("method").toString();
    bool action = false;
    for (const QJsonValue entry : methods_.describe()) {
        if (entry.toObject().value("name") == method)
            action = entry.toObject().value("failure") == QLatin1String("false");
    }
    // Makes runRequest() return an empty reply later, so that the client does not get a second
    // answer.
    runningAnswered_ = true;
    running_->connection->answerBeforeQuit(replyBeforeQuit(line, action));
}

void Vel_AutomationServer::cancel(Vel_AutomationConnection* connection, const QJsonValue& id) {
    // A running request is only marked: it learns of it through the cancellation check, and its
    // reply is replaced once it returns.
    if (running_ && running_->connection == connection && requestId(running_->line) == id)
        runningCancelled_ = true;
    for (auto it = queue_.begin(); it != queue_.end();) {
        // Every queued match is removed and answered, so a repeated id cancels all of its
        // requests. Oversized entries are left for serveRequests() to refuse.
        if (it->connection == connection && !it->oversized && requestId(it->line) == id) {
            // The bytes are given back before the erase, while the entry's line still exists.
            addWaitingBytes(-it->line.size());
            it = queue_.erase(it);
            connection->dropRequest(cancelledReply(id));
        } else {
            ++it;
        }
    }
}

Vel_AutomationServer* startAutomation(const QString& path) {
    if (path.isEmpty() || !QCoreApplication::instance())
        return nullptr;
    // The application object is the parent and so deletes the server at the latest; null is
    // returned for an empty path, a missing application or a refused socket.
    auto* server =
        new Vel_AutomationServer(Vel_AutomationMethods::standard(), QCoreApplication::instance());
    if (!server->start(path)) {
        delete server;
        return nullptr;
    }
    return server;
}

} // namespace Vel_Automation
