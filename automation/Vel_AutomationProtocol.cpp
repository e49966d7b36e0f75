#include "Vel_AutomationProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QVector>

#include <cmath>
#include <exception>

namespace {

using namespace Vel_Automation;

QByteArray toLine(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray errorReply(const QJsonValue& id, int code, const QString& message,
                      const QJsonValue& data = QJsonValue(QJsonValue::Undefined)) {
    QJsonObject error{{"code", code}, {"message", message}};
    if (!data.isUndefined())
        error.insert("data", data);
    return toLine(QJsonObject{{"jsonrpc", "2.0"}, {"error", error}, {"id", id}});
}

// A method name is echoed in its error only this far: the reply stays short for any request.
const int kEchoedNameLength = 100;

// Qt reads only objects and arrays at the top: a lone number or text is JSON all the same.
bool isScalarJson(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + line + "]", &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

// Qt's reader stops at this depth; the member check need not look further.
const int kMaxNesting = 1024;

// Which parameter did not fit and what it wanted, so that a caller need not guess.
QString wrongParametersMessage(const QString& name, const Vel_AutomationMethods::Misfit& misfit) {
    return "wrong parameters for " + name + ": " + misfit.why;
}

QJsonObject wrongParametersData(const QStringList& signatures,
                                const Vel_AutomationMethods::Misfit& misfit) {
    QJsonObject data{{"expected", QJsonArray::fromStringList(signatures)}};
    if (!misfit.parameter.isEmpty())
        data.insert("parameter", misfit.parameter);
    if (!misfit.wanted.isEmpty())
        data.insert("wanted", misfit.wanted);
    if (misfit.overBound)
        data.insert("overBound", true);
    return data;
}

// The largest whole number that every JSON reader holds exactly: an id beyond it would come back
// as another number (the writer rounds it), and its reply could not be matched to the request.
const double kMaxExactId = 9007199254740992.0; // 2^53

bool isValidId(const QJsonValue& id) {
    return id.isString() || id.isNull() ||
           (id.isDouble() && std::abs(id.toDouble()) <= kMaxExactId);
}

// Empty when the object is a request by the JSON-RPC 2.0 rules, else what is wrong with it.
// Named parameters make a valid request too, refused later as a method's wrong parameters.
QString requestRefusal(const QJsonObject& request) {
    if (request.contains("id") && !isValidId(request.value("id")))
        return "id must be a string, a number within 2^53 or null";
    if (request.value("jsonrpc") != QJsonValue("2.0"))
        return "jsonrpc must be \"2.0\"";
    if (!request.value("method").isString())
        return "method must be a string";
    const QJsonValue params = request.value("params");
    if (!params.isUndefined() && !params.isArray() && !params.isObject())
        return "params must be an array";
    return QString();
}

} // namespace

namespace Vel_Automation {

bool hasUniqueMemberNames(const QByteArray& json) {
    struct Level {
        bool isObject;
        bool expectsName;
        QSet<QString> names;
    };
    QVector<Level> levels;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            int end = i + 1;
            bool escaped = false;
            while (end < json.size() && json.at(end) != '"') {
                if (json.at(end) == '\\') {
                    escaped = true;
                    ++end;
                }
                ++end;
            }
            if (!levels.isEmpty() && levels.last().isObject && levels.last().expectsName) {
                const QByteArray token = json.mid(i, end - i + 1);
                // Escapes are decoded by the reader itself: a lone string holds no container.
                const QString name =
                    escaped ? QJsonDocument::fromJson("[" + token + "]").array().at(0).toString()
                            : QString::fromUtf8(token.mid(1, token.size() - 2));
                if (levels.last().names.contains(name))
                    return false;
                levels.last().names.insert(name);
                levels.last().expectsName = false;
            }
            i = end;
        } else if (c == '{' || c == '[') {
            if (levels.size() >= kMaxNesting)
                return true; // the reader refuses deeper nesting itself
            levels.append(Level{c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !levels.isEmpty()) {
            levels.removeLast();
        } else if (c == ',' && !levels.isEmpty() && levels.last().isObject) {
            levels.last().expectsName = true;
        }
    }
    return true;
}

QByteArray oversizedRequestReply() {
    return errorReply(QJsonValue(), kInvalidRequest,
                      QString("request line longer than %1 bytes").arg(kMaxRequestBytes));
}

QByteArray handleRequest(const QByteArray& line, const Vel_AutomationMethods& methods) {
    if (line.size() > kMaxRequestBytes)
        return oversizedRequestReply();
    if (!hasUniqueMemberNames(line))
        return errorReply(QJsonValue(), kInvalidRequest, "an object names a member twice");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError && isScalarJson(line))
        return errorReply(QJsonValue(), kInvalidRequest, "a request is a JSON object");
    if (parseError.error != QJsonParseError::NoError)
        return errorReply(QJsonValue(), kParseError, "parse error: " + parseError.errorString(),
                          QJsonObject{{"offset", parseError.offset}});
    if (document.isArray())
        return errorReply(QJsonValue(), kInvalidRequest, "batches are not supported");
    if (!document.isObject())
        return errorReply(QJsonValue(), kInvalidRequest, "a request is a JSON object");

    const QJsonObject request = document.object();
    const QString invalid = requestRefusal(request);
    if (!invalid.isEmpty())
        return errorReply(request.contains("id") && isValidId(request.value("id"))
                              ? request.value("id")
                              : QJsonValue(),
                          kInvalidRequest, invalid);
    // Only a valid request without an id is a notification, which is never answered, not even
    // with an error.
    const bool notification = !request.contains("id");
    const QJsonValue id = request.value("id");
    auto fail = [notification, &id](int code, const QString& message,
                                    const QJsonValue& data = QJsonValue(QJsonValue::Undefined)) {
        return notification ? QByteArray() : errorReply(id, code, message, data);
    };
    const QJsonValue params = request.value("params");
    if (params.isObject())
        return fail(kInvalidParams, "parameters are positional: give them as an array");

    const QString name = request.value("method").toString();
    QJsonValue result;
    Vel_AutomationMethods::Outcome outcome = Vel_AutomationMethods::Outcome::UnknownMethod;
    Vel_AutomationMethods::Misfit misfit;
    try {
        outcome = methods.call(name, params.toArray(), result, &misfit);
    } catch (const std::exception& caught) {
        return fail(kInternalError, QString("internal error: %1").arg(caught.what()));
    } catch (...) {
        return fail(kInternalError, "internal error");
    }
    switch (outcome) {
    case Vel_AutomationMethods::Outcome::UnknownMethod:
        return fail(kMethodNotFound, "unknown method: " + name.left(kEchoedNameLength));
    case Vel_AutomationMethods::Outcome::WrongParameters:
        return fail(kInvalidParams, wrongParametersMessage(name, misfit),
                    wrongParametersData(methods.signatures(name), misfit));
    case Vel_AutomationMethods::Outcome::Done:
        break;
    }
    if (notification)
        return QByteArray();
    return toLine(QJsonObject{{"jsonrpc", "2.0"}, {"result", result}, {"id", id}});
}

} // namespace Vel_Automation
