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
struct Reason {
    QString sentence;
    QString detail; // the sentence without its operation, for a caller that fails because of it
};

struct TaskReason {
    std::string taskName;
    Reason reason;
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

Reason& threadReason() {
    thread_local Reason reason;
    return reason;
}

TaskSchedulerTask* runningTask() {
    return TaskScheduler::instance()->currentTask();
}

void store(const Reason& reason) {
    TaskSchedulerTask* task = runningTask();
    if (!task) {
        threadReason() = reason;
        return;
    }
    std::lock_guard<std::mutex> lock(tableMutex());
    // Only failed tasks are listed, so the table stays as small as the tasks that failed last.
    if (reason.sentence.isEmpty())
        taskReasons().remove(task);
    else
        taskReasons().insert(task, TaskReason{task->getName(), reason});
}

Reason load() {
    TaskSchedulerTask* task = runningTask();
    if (!task)
        return threadReason();
    std::lock_guard<std::mutex> lock(tableMutex());
    const auto found = taskReasons().constFind(task);
    if (found == taskReasons().constEnd() || found->taskName != task->getName())
        return Reason();
    return found->reason;
}

// Of the characters kept of a long reason, this part is its start: where the operation, the name
// and the node that failed are said.
constexpr int kKeptStartShareInThirds = 2;

// 12345 as "12,345", the same in every locale.
QString groupedNumber(qsizetype number) {
    const QString digits = QString::number(number);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped;
}

void setReason(const QString& sentence, const QString& detail) {
    const QString kept = Vel_Toolkit::Detail::boundedReason(sentence);
    qCDebug(velToolkitLog).noquote() << "failed:" << kept;
    store(Reason{kept, detail});
}

} // namespace

namespace Vel_Toolkit {

QString lastFailureReason() {
    return load().sentence;
}

namespace Detail {

QString boundedReason(const QString& sentence) {
    if (sentence.size() <= kMaxFailureReasonLength)
        return sentence;
    const QString marker = QStringLiteral("… (") + groupedNumber(sentence.size()) +
                           QStringLiteral(" characters in all) …");
    const qsizetype room = kMaxFailureReasonLength - marker.size();
    qsizetype head = room * kKeptStartShareInThirds / 3;
    qsizetype tail = room - head;
    // Never half a surrogate pair at either cut.
    if (head > 0 && sentence.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && sentence.at(sentence.size() - tail).isLowSurrogate())
        --tail;
    return sentence.left(head) + marker + sentence.right(tail);
}

void setFailureReason(const QString& sentence) {
    setReason(sentence, sentence);
}

void clearFailureReason() {
    store(Reason());
}

QString failureDetail() {
    return load().detail;
}

bool fail(const char* operation, const QString& name, const QString& detail) {
    setReason(QString::fromLatin1(operation) + QLatin1Char('(') + quoted(name) +
                  QLatin1String("): ") + detail,
              detail);
    return false;
}

bool fail(const char* operation, const QString& detail) {
    setReason(QString::fromLatin1(operation) + QLatin1String(": ") + detail, detail);
    return false;
}

bool failBecauseOfLast(const char* operation, const QString& name, const QString& fallback) {
    const QString detail = failureDetail();
    return fail(operation, name, detail.isEmpty() ? fallback : detail);
}

bool failBecauseOfLast(const char* operation, const QString& fallback) {
    const QString detail = failureDetail();
    return fail(operation, detail.isEmpty() ? fallback : detail);
}

bool reportResult(bool ok, const char* operation, const QString& name, const QString& fallback) {
    if (ok) {
        clearFailureReason();
        return true;
    }
    return failBecauseOfLast(operation, name, fallback);
}

QString describeKey(int key) {
    const unsigned code = static_cast<unsigned>(key);
    if (code < 0x10000 && QChar(code).isPrint() && !QChar(code).isSpace())
        return QString(QChar(code));
    return QStringLiteral("key 0x") + QString::number(code, 16).toUpper();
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
    QString text = value.toString();
    if (text.isEmpty() && !value.canConvert<QString>())
        return QStringLiteral("a value of type ") + QString::fromLatin1(value.typeName());
    return text;
}

} // namespace Detail
} // namespace Vel_Toolkit
