// What the server keeps of each client's requests: the failure reason of the client's last call,
// so that one client's reason is never another's, whatever the order of their requests.
#pragma once

#include "Vel_AutomationExport.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>

namespace Vel_Automation {

// Runs one request of a client: the task's reason is the client's own `clientReason` when it
// starts, and the reason the request leaves becomes `clientReason` and the reply's "reason"
// member. Returns the reply.
VEL_AUTOMATION_EXPORT QByteArray runClientRequest(QString& clientReason,
                                                  const std::function<QByteArray()>& run);

// True while the running request's client has given up on it (its connection closed, or it sent
// a cancellation): long waits look at it and end at once.
VEL_AUTOMATION_EXPORT bool requestCancelled();
// What requestCancelled() asks while the server runs a request; empty outside requests.
VEL_AUTOMATION_EXPORT void setCancellationCheck(std::function<bool()> check);

// The notification a client sends for a request it has given up on: params [id] or {"id": id}.
constexpr const char* kCancelMethod = "$/cancelRequest";
// The error code of a request whose client cancelled it while it waited or ran.
constexpr int kRequestCancelledCode = -32800;
// The reply to such a request: every request with an id is answered, a cancelled one too.
VEL_AUTOMATION_EXPORT QByteArray cancelledReply(const QJsonValue& id);
// True when `line` is such a notification; `id` is then the request's id.
VEL_AUTOMATION_EXPORT bool isCancellation(const QByteArray& line, QJsonValue& id);
// The id of a request line; undefined for a notification or a line that is not a request.
VEL_AUTOMATION_EXPORT QJsonValue requestId(const QByteArray& line);

// The reply to a request that was running when the application began to quit: the action was
// made (an action's result is true, other results null), "quit": true says why it came early.
VEL_AUTOMATION_EXPORT QByteArray replyBeforeQuit(const QByteArray& line, bool actionResult);

// A reply line (a JSON object and a newline) with a "reason" member added; unchanged when
// `reason` or `reply` is empty.
VEL_AUTOMATION_EXPORT QByteArray withReason(const QByteArray& reply, const QString& reason);

} // namespace Vel_Automation
