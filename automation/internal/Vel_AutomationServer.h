// The automation server: JSON-RPC requests, one per line, from local clients of this user,
// each run on the testing task of the host's scheduler, one at a time in arrival order. The GUI
// thread only ever reads what has arrived and writes without waiting.
#pragma once

#include "Vel_AutomationExport.h"

#include <QByteArray>
#include <QJsonValue>
#include <QLocalServer>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <memory>

template <class T> class Mve_SimpleValue;
class TaskSchedulerTask;

namespace Vel_Automation {

class Vel_AutomationMethods;
class Vel_AutomationConnection;

class VEL_AUTOMATION_EXPORT Vel_AutomationServer : public QLocalServer {
    Q_OBJECT
public:
    // The environment variable that names the socket; without it no server starts.
    static constexpr const char* kSocketVariable = "VEL_AUTOMATION_SOCKET";
    // The testing task's name where the host publishes none under "AutomationTaskName".
    static constexpr const char* kDefaultTaskName = "VelAutomation";

    explicit Vel_AutomationServer(const Vel_AutomationMethods& methods, QObject* parent = nullptr);
    ~Vel_AutomationServer() override;

    // Listens on `path` under the owner-only rules and starts the testing task. On refusal it
    // warns with the path and the reason and returns false; the application runs on.
    bool start(const QString& path);

    // The scheduler task that runs the requests; empty before start().
    QString taskName() const { return taskName_; }

    // Called by a connection: one complete line, or the marker of a line over the limit.
    void enqueue(Vel_AutomationConnection* connection, const QByteArray& line, bool oversized);

    // A client gave up on its request `id`: the running one sees it through requestCancelled()
    // and ends its wait, a queued one is dropped unanswered.
    void cancel(Vel_AutomationConnection* connection, const QJsonValue& id);

protected:
    // Checks the peer before anything is read; another user's connection is closed unanswered.
    void incomingConnection(quintptr descriptor) override;

private:
    struct Request {
        QPointer<Vel_AutomationConnection> connection;
        QByteArray line;
        bool oversized = false;
    };

    QString resolveTaskName();
    void serveRequests();
    QByteArray runRequest(const Request& request);
    // The request that runs now, and whether its client has cancelled it.
    const Request* running_ = nullptr;
    bool runningCancelled_ = false;
    // Answers the running request at once when the application begins to quit: the task that
    // runs it never resumes, and its client would lose the reply with the connection.
    void answerBeforeQuit();
    bool runningAnswered_ = false;

    const Vel_AutomationMethods& methods_;
    QQueue<Request> queue_;
    QString taskName_;
    std::unique_ptr<Mve_SimpleValue<QString>> publishedTaskName_;
    TaskSchedulerTask* task_ = nullptr;
    // True while the task waits for a request: only then does an arrival make it ready, so that
    // a toolkit call that suspends the task (a tree's data-model wait) is never woken early.
    bool idle_ = false;
    // The socket file as placed, so that only that file is removed at the end.
    QString socketPath_;
    unsigned long long socketDevice_ = 0;
    unsigned long long socketInode_ = 0;
    bool stopping_ = false;
};

// Starts a server on `path` with the standard methods; what the startup hook calls once the event
// loop runs. Returns the server (owned by the application object), or null after a refusal.
VEL_AUTOMATION_EXPORT Vel_AutomationServer* startAutomation(const QString& path);

} // namespace Vel_Automation
