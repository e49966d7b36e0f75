// Fuzz target: request lines through the automation server's parser and dispatcher. The table
// holds probe methods of every parameter kind and the toolkit's read-only look-ups on the sample
// application; functions that inject input or wait are left to the end-to-end tests. Rules:
// a notification (a valid request without an id) gets nothing, everything else exactly one
// JSON-RPC reply line with a standard error code or a result, and the id of a readable request
// comes back as it was sent.
#include "Vel_FuzzSupport.h"

#include "Vel_AutomationProtocol.h"

#include "Vel_HierarchyNames.h"
#include "Vel_NameResolution.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Scheduling.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

using namespace Vel_Automation;

bool probeClick(const QString&, Vel_MouseDevice::MouseButton button, short) {
    VEL_FUZZ_CHECK(button >= 1 && button <= 3);
    return true;
}
int probePoint(const QPoint& point, bool) {
    return point.x() == 0 ? 0 : -1;
}
QString probeKeys(Qt::Key, Qt::KeyboardModifiers modifiers, int count) {
    return QString::number(int(modifiers)) + QString::number(count);
}
bool probeStates(const QString&, const Vel_Toolkit::MenuItemAndStateList& items) {
    for (long i = 0; i < items.getSize(); ++i) {
        QString name;
        bool state = false;
        VEL_FUZZ_CHECK(items.getItemNameAndStateAt(i, &name, &state));
    }
    return items.getSize() > 0;
}
void probeNothing() {}

QVariant property(const QString& name, const char* property) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    return widget && *property ? widget->property(property) : QVariant();
}

Vel_AutomationMethods* table = nullptr;

struct Fixture {
    Vel_SampleHost host;
    Vel_SampleMainWindow window;
};

const int kCodes[] = {kParseError, kInvalidRequest, kMethodNotFound, kInvalidParams,
                      kInternalError};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vel_fuzzSetUp(argc, argv);
    auto* fixture = new Fixture;
    fixture->window.show();
    table = new Vel_AutomationMethods;
    table->add<bool, const QString&, Vel_MouseDevice::MouseButton, short>("click", &probeClick);
    table->add<int, const QPoint&, bool>("click", &probePoint);
    table->add<QString, Qt::Key, Qt::KeyboardModifiers, int>("keys", &probeKeys);
    table->add<bool, const QString&, const Vel_Toolkit::MenuItemAndStateList&>("states",
                                                                               &probeStates);
    table->add<void>("nothing", &probeNothing);
    table->add<QWidget*, const QString&>("fullyResolveNameToWidget",
                                         &Vel_Toolkit::fullyResolveNameToWidget);
    table->add<QVariant, const QString&, const char*>("widgetProperty", &property);
    table->add<bool>("isSlowdownFlagOn", &Vel_Toolkit::isSlowdownFlagOn);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QByteArray reply = handleRequest(line, *table);

    // Qt's reader leaks on a repeated member: the rules read only what the server reads.
    const bool unique = hasUniqueMemberNames(line);
    const QJsonObject request = unique ? QJsonDocument::fromJson(line).object() : QJsonObject();
    const QJsonValue params = request.value("params");
    const bool readable = !request.isEmpty() && request.value("jsonrpc") == QJsonValue("2.0") &&
                          request.value("method").isString() &&
                          (params.isUndefined() || params.isArray() || params.isObject());
    // Only a valid request without an id is a notification, and only a notification goes
    // unanswered.
    const bool notification = readable && !request.contains("id");
    VEL_FUZZ_CHECK(reply.isEmpty() == notification);
    if (notification)
        return 0;
    VEL_FUZZ_CHECK(reply.endsWith('\n') && reply.count('\n') == 1);
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(reply, &error).object();
    VEL_FUZZ_CHECK(error.error == QJsonParseError::NoError);
    VEL_FUZZ_CHECK(answer.value("jsonrpc") == QJsonValue("2.0"));
    VEL_FUZZ_CHECK(answer.contains("result") != answer.contains("error"));
    if (answer.contains("error")) {
        const int code = answer.value("error").toObject().value("code").toInt();
        VEL_FUZZ_CHECK(std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes));
    }
    // A number beyond 2^53 is no id (it would not come back as it was sent): an invalid request,
    // answered with a null id.
    const QJsonValue id = request.value("id");
    const bool exactNumber = id.isDouble() && std::abs(id.toDouble()) <= 9007199254740992.0;
    if (readable && (id.isString() || exactNumber))
        VEL_FUZZ_CHECK(answer.value("id") == id);
    if (readable && id.isDouble() && !exactNumber) {
        VEL_FUZZ_CHECK(answer.value("id").isNull());
        VEL_FUZZ_CHECK(answer.value("error").toObject().value("code").toInt() == kInvalidRequest);
    }
    return 0;
}
