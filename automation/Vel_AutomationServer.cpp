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
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kTaskNameConnection = "AutomationTaskName";

QString publishedTaskName() {
    Mv_ConnectionToModel<Mvt_SimpleValue<QString>> connection;
    connection.SetConnectionName(kTaskNameConnection);
    connection.connect(Mv_ConnectionEnvironment::blankEnvironment());
    QString name;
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
    : QLocalServer(parent), methods_(methods) {}

Vel_AutomationServer::~Vel_AutomationServer() {
    stopping_ = true;
    // The task ends at its next turn; until then it holds no pointer into this object.
    if (task_)
        task_->setReady(true);
    close();
    // Only the file this server put there: another server may own the path by now.
    struct stat info;
    const QByteArray encodedPath = QFile::encodeName(socketPath_);
    if (!socketPath_.isEmpty() && ::lstat(encodedPath.constData(), &info) == 0 &&
        info.st_dev == socketDevice_ && info.st_ino == socketInode_)
        ::unlink(encodedPath.constData());
}

bool Vel_AutomationServer::start(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        refuse(path, "the socket path must be absolute");
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    const QString folderReason = folderRefusal(folder);
    if (!folderReason.isEmpty()) {
        refuse(path, "its folder " + folder + " " + folderReason);
        return false;
    }
    switch (socketFileState(path)) {
    case SocketFileState::Live:
        refuse(path, "another server is listening on it");
        return false;
    case SocketFileState::NotASocket:
        refuse(path, "it exists and is not a socket");
        return false;
    case SocketFileState::Stale:
        // A crashed run's socket that nobody listens on any more.
        if (!QFile::remove(path)) {
            refuse(path, "its stale socket file cannot be removed");
            return false;
        }
        break;
    case SocketFileState::Absent:
        break;
    }
    // Made under a name of its own and given its mode there, then linked into place: the socket
    // is never reachable under `path` before it is 0600, and linking fails rather than replace a
    // server that took the path meanwhile.
    const QString staging = QString("%1.%2.new").arg(path).arg(QCoreApplication::applicationPid());
    const QByteArray encodedStaging = QFile::encodeName(staging);
    const QByteArray encodedPath = QFile::encodeName(path);
    ::unlink(encodedStaging.constData());
    setSocketOptions(QLocalServer::NoOptions);
    if (!listen(staging)) {
        refuse(path, errorString());
        return false;
    }
    const bool placed = ::chmod(encodedStaging.constData(), S_IRUSR | S_IWUSR) == 0 &&
                        ::link(encodedStaging.constData(), encodedPath.constData()) == 0;
    ::unlink(encodedStaging.constData());
    struct stat placedInfo;
    if (!placed || ::lstat(encodedPath.constData(), &placedInfo) != 0) {
        close();
        refuse(path, "the socket could not be made 0600 and put in place");
        return false;
    }
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &Vel_AutomationServer::answerBeforeQuit);
    socketPath_ = path;
    socketDevice_ = placedInfo.st_dev;
    socketInode_ = placedInfo.st_ino;
    taskName_ = resolveTaskName();
    QPointer<Vel_AutomationServer> self(this);
    task_ = TaskScheduler::instance()->addTask(taskName_.toStdString(), [self] {
        if (self)
            self->serveRequests();
    });
    return true;
}

QString Vel_AutomationServer::resolveTaskName() {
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

void Vel_AutomationServer::incomingConnection(quintptr descriptor) {
    unsigned peer = 0;
    if (!peerIsOwner(static_cast<long long>(descriptor), &peer)) {
        qWarning("vel automation: closed a connection from user %u, not this application's user",
                 peer);
        ::close(static_cast<int>(descriptor));
        return;
    }
    auto* socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(static_cast<qintptr>(descriptor))) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    auto* connection = new Vel_AutomationConnection(this, socket);
    connection->readAvailable();
}

void Vel_AutomationServer::enqueue(Vel_AutomationConnection* connection, const QByteArray& line,
                                   bool oversized) {
    queue_.enqueue(Request{connection, line, oversized});
    if (idle_ && task_)
        task_->setReady(true);
}

void Vel_AutomationServer::serveRequests() {
    TaskScheduler* scheduler = TaskScheduler::instance();
    TaskSchedulerTask* task = scheduler->currentTask();
    QPointer<Vel_AutomationServer> self(this);
    while (self && !self->stopping_) {
        if (queue_.isEmpty()) {
            idle_ = true;
            task->setReady(false);
            scheduler->yieldToScheduler();
            if (!self)
                return;
            idle_ = false;
            continue;
        }
        const Request request = queue_.dequeue();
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
    running_ = &request;
    runningCancelled_ = false;
    runningAnswered_ = false;
    QPointer<Vel_AutomationServer> self(this);
    // A client that closed its connection has given up on the request too.
    setCancellationCheck(
        [self, &request] { return !self || self->runningCancelled_ || !request.connection; });
    QByteArray reply =
        runClientRequest(reason, [&] { return handleRequest(request.line, methods_); });
    setCancellationCheck({});
    if (!self)
        return reply;
    running_ = nullptr;
    if (request.connection)
        request.connection->setFailureReason(reason);
    // Already answered as the application began to quit: nothing more is sent.
    return runningAnswered_ ? QByteArray() : reply;
}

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
    runningAnswered_ = true;
    running_->connection->answerBeforeQuit(replyBeforeQuit(line, action));
}

void Vel_AutomationServer::cancel(Vel_AutomationConnection* connection, const QJsonValue& id) {
    if (running_ && running_->connection == connection && requestId(running_->line) == id)
        runningCancelled_ = true;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->connection == connection && !it->oversized && requestId(it->line) == id) {
            it = queue_.erase(it);
            connection->dropRequest();
        } else {
            ++it;
        }
    }
}

Vel_AutomationServer* startAutomation(const QString& path) {
    if (path.isEmpty() || !QCoreApplication::instance())
        return nullptr;
    auto* server =
        new Vel_AutomationServer(Vel_AutomationMethods::standard(), QCoreApplication::instance());
    if (!server->start(path)) {
        delete server;
        return nullptr;
    }
    return server;
}

} // namespace Vel_Automation
