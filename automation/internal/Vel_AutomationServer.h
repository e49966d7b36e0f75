// The automation server: JSON-RPC requests, one per line, from local clients of this user,
// each run on the testing task of the host's scheduler, one at a time in arrival order (a
// client that leaves its replies unread may be passed over until it reads them). The GUI
// thread only ever reads what has arrived and writes without waiting.
#pragma once

#include "Vel_AutomationExport.h"
#include "Vel_AutomationSecurity.h"

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>

template <class T> class Mve_SimpleValue;
class QSocketNotifier;
class TaskSchedulerTask;

namespace Vel_Automation {

class Vel_AutomationMethods;
class Vel_AutomationConnection;

class VEL_AUTOMATION_EXPORT Vel_AutomationServer : public QObject {
    Q_OBJECT
public:
    // The environment variable that names the socket; without it no server starts.
    static constexpr const char* kSocketVariable = "VEL_AUTOMATION_SOCKET";
    // The testing task's name where the host publishes none under "AutomationTaskName".
    static constexpr const char* kDefaultTaskName = "VelAutomation";
    // Clients served at once; the next waits in the listen queue until one of them closes.
    static constexpr int kMaxConnections = 64;
    // Clients that may wait in the kernel's listen queue meanwhile.
    static constexpr int kListenBacklog = 64;
    // Bytes waiting across all connections: request lines read and not yet run, and replies not
    // yet taken by their clients. Past it a connection reads on only to finish a first request,
    // and a connection whose replies wait unread runs no further request, so that memory stays
    // within this plus one line and one reply a connection, whatever the clients send.
    static constexpr qint64 kMaxWaitingBytes = qint64{32} * 1024 * 1024;
    // After a failed accept (descriptors or memory exhausted) accepting pauses; it starts again
    // when a connection closes, or after this long if none does.
    static constexpr int kAcceptRetryMs = 1000;

    explicit Vel_AutomationServer(const Vel_AutomationMethods& methods, QObject* parent = nullptr);
    ~Vel_AutomationServer() override;

    // Listens on `path` under the owner-only rules and starts the testing task. On refusal it
    // warns with the path and the reason and returns false; the application runs on.
    bool start(const QString& path);

    // The scheduler task that runs the requests; empty before start().
    QString taskName() const { return taskName_; }

    // The state of the bounds, for the tests: clients held, bytes waiting, and whether new
    // clients are being accepted.
    int connectionCount() const { return connections_.size(); }
    qint64 waitingBytes() const { return waitingBytes_; }
    bool isAccepting() const { return accepting_; }

    // Called by a connection: one complete line, or the marker of a line over the limit.
    void enqueue(Vel_AutomationConnection* connection, const QByteArray& line, bool oversized);
    // Called by a connection when what it holds (a partial line, unsent replies) changed.
    void addWaitingBytes(qint64 delta);
    bool hasRoomForWaitingBytes() const { return waitingBytes_ < kMaxWaitingBytes; }
    // Called by a connection whose client took all its replies: its requests may run again.
    void repliesTaken();
    // Called by a connection once its socket is closed.
    void connectionClosed(Vel_AutomationConnection* connection);

    // A client gave up on its request `id`: the running one sees it through requestCancelled()
    // and ends its wait, a queued one is dropped; either is answered with the cancellation error.
    void cancel(Vel_AutomationConnection* connection, const QJsonValue& id);

private:
    struct Request {
        QPointer<Vel_AutomationConnection> connection;
        QByteArray line;
        bool oversized = false;
    };
    enum class Pause { ConnectionLimit, AcceptFailed };

    QString resolveTaskName();
    void serveRequests();
    bool mayRun(const Request& request) const;
    int nextRunnable() const;
    void wakeIfRunnable();
    void resumeHeldConnections();

    void acceptPending();
    void adopt(int descriptor);
    void pauseAccepting(Pause why, int error);
    void resumeAccepting();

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
    bool stopping_ = false;

    QString socketPath_;
    Vel_PlacedSocket placed_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer acceptRetry_;
    QSet<Vel_AutomationConnection*> connections_;
    bool accepting_ = false;
    // Each pause is logged once: a pass that empties the listen queue ends it.
    bool pauseLogged_ = false;

    qint64 waitingBytes_ = 0;
    bool waitingLogged_ = false;
    bool resumePosted_ = false;
};

// Starts a server on `path` with the standard methods; what the startup hook calls once the event
// loop runs. Returns the server (owned by the application object), or null after a refusal.
VEL_AUTOMATION_EXPORT Vel_AutomationServer* startAutomation(const QString& path);

} // namespace Vel_Automation
