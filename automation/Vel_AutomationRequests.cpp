#include "Vel_AutomationRequests.h"

#include "Vel_FailureReason.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

std::function<bool()> cancellationCheck;

} // namespace

namespace Vel_Automation {

bool requestCancelled() {
    return cancellationCheck && cancellationCheck();
}

void setCancellationCheck(std::function<bool()> check) {
    cancellationCheck = std::move(check);
}

QByteArray runClientRequest(QString& clientReason, const std::function<QByteArray()>& run) {
    // The task's reason is this client's while its request runs: calls that are no toolkit
    // calls (version, a screenshot) leave it as they found it, as they do in C++.
    if (clientReason.isEmpty())
        Vel_Toolkit::Detail::clearFailureReason();
    else
        Vel_Toolkit::Detail::setFailureReason(clientReason);
    const QByteArray reply = run();
    clientReason = Vel_Toolkit::lastFailureReason();
    return withReason(reply, clientReason);
}

bool isCancellation(const QByteArray& line, QJsonValue& id) {
    // Most lines are no cancellation: those are told apart without parsing.
    if (!line.contains(kCancelMethod))
        return false;
    const QJsonObject request = QJsonDocument::fromJson(line).object();
    if (request.value("method") != QLatin1String(kCancelMethod) || request.contains("id"))
        return false;
    const QJsonValue params = request.value("params");
    id = params.isArray() ? params.toArray().at(0) : params.toObject().value("id");
    return id.isString() || id.isDouble();
}

QByteArray cancelledReply(const QJsonValue& id) {
    const QJsonObject error{{"code", kRequestCancelledCode}, {"message", "request cancelled"}};
    const QJsonObject reply{{"jsonrpc", "2.0"}, {"error", error}, {"id", id}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QJsonValue requestId(const QByteArray& line) {
    return QJsonDocument::fromJson(line).object().value("id");
}

QByteArray replyBeforeQuit(const QByteArray& line, const bool actionResult) {
    const QJsonObject reply{{"jsonrpc", "2.0"},
                            {"id", requestId(line)},
                            {"result", actionResult ? QJsonValue(true) : QJsonValue()},
                            {"quit", true}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray withReason(const QByteArray& reply, const QString& reason) {
    if (reason.isEmpty() || !reply.endsWith("}\n"))
        return reply;
    // The text as a JSON string: a one-element array without its brackets.
    const QByteArray encoded = QJsonDocument(QJsonArray{reason}).toJson(QJsonDocument::Compact);
    return reply.left(reply.size() - 2) + ",\"reason\":" + encoded.mid(1, encoded.size() - 2) +
           "}\n";
}

} // namespace Vel_Automation
