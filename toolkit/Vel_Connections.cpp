/*
 * Helpers that attach a listener to a model by name and read one value through it, with a default
 * when nothing is connected.
 */
#include "Vel_Connections.h"

#include "Mv_ConnectionEnvironment.h"

namespace Vel_Toolkit {
namespace Detail {

void connectByName(Mv_ListenerBase& listener, const QString& name) {
    // An empty name leaves the listener untouched.
    if (name.isEmpty())
        return;
    listener.SetConnectionName(name);
    listener.connect(Mv_ConnectionEnvironment::blankEnvironment());
}

bool readBool(BoolConnection& connection) {
    // Also the result without a connection, so callers cannot tell that from a model holding
    // false.
    bool value = false;
    if (connection.isConnectedToModel())
        connection.SendMessageToModel(Mvt_SimpleValue<bool>::MsgGet(&value), true);
    return value;
}

QString automationTaskName() {
    TextConnection connection;
    connectByName(connection, QStringLiteral("AutomationTaskName"));
    QString name;
    if (connection.isConnectedToModel())
        connection.SendMessageToModel(Mvt_SimpleValue<QString>::MsgGet(&name), false);
    return name;
}

std::string taskNameBytes(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    // The explicit length keeps embedded null characters.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace Detail
} // namespace Vel_Toolkit
