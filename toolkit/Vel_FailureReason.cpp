// One failure reason per scheduler task, and per thread outside tasks.
#include "Vel_FailureReason.h"
#include "Vel_Logging.h"

#include "TaskScheduler.h"

#include <QHash>
#include <QMetaType>

#include <mutex>
#include <string>

namespace {

// A task's reason remembers the task's name: a finished task's address may be given to a new
// task, which must not inherit a reason it never earned.
struct TaskReason {
    std::string taskName;
    QString sentence;
};

// Tasks run on the GUI thread only, but a worker may clear its own (thread) reason while the
// GUI thread touches the table: the lock keeps the table whole either way.
std::mutex& tableMutex() {
    static std::mutex mutex;
    return mutex;
}

QHash<const TaskSchedulerTask*, TaskReason>& taskReasons() {
    static QHash<const TaskSchedulerTask*, TaskReason> table;
    return table;
}

QString& threadReason() {
    thread_local QString reason;
    return reason;
}

TaskSchedulerTask* runningTask() {
    return TaskScheduler::instance()->currentTask();
}

void store(const QString& sentence) {
    TaskSchedulerTask* task = runningTask();
    if (!task) {
        threadReason() = sentence;
        return;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    // Only failed tasks are listed, so the table stays as small as the tasks that failed last.
    if (sentence.isEmpty())
        taskReasons().remove(task);
    else
        taskReasons().insert(task, TaskReason{task->getName(), sentence});
}

QString load() {
    TaskSchedulerTask* task = runningTask();
    if (!task)
        return threadReason();
    std::lock_guard<std::mutex> lock(tableMutex());
    const auto found = taskReasons().constFind(task);
    if (found == taskReasons().constEnd() || found->taskName != task->getName())
        return QString();
    return found->sentence;
}

} // namespace

namespace Vel_Toolkit {

QString lastFailureReason() {
    return load();
}

namespace Detail {

void setFailureReason(const QString& sentence) {
    qCDebug(velToolkitLog).noquote() << "failed:" << sentence;
    store(sentence);
}

void clearFailureReason() {
    store(QString());
}

bool fail(const char* operation, const QString& name, const QString& detail) {
    setFailureReason(QString::fromLatin1(operation) + QLatin1Char('(') + quoted(name) +
                     QLatin1String("): ") + detail);
    return false;
}

bool fail(const char* operation, const QString& detail) {
    setFailureReason(QString::fromLatin1(operation) + QLatin1String(": ") + detail);
    return false;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString describeObject(const QObject* object) {
    if (!object)
        return QStringLiteral("nothing");
    const QString className = QString::fromLatin1(object->metaObject()->className());
    if (object->objectName().isEmpty())
        return QStringLiteral("an unnamed ") + className;
    return className + QLatin1Char(' ') + quoted(object->objectName());
}

QString describeValue(const QVariant& value) {
    if (!value.isValid())
        return QStringLiteral("no value");
    if (value.userType() == QMetaType::QString)
        return quoted(value.toString());
    const QString text = value.toString();
    if (text.isEmpty() && !value.canConvert<QString>())
        return QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName());
    return text;
}

} // namespace Detail
} // namespace Vel_Toolkit
