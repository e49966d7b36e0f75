// Loaded into an unmodified Qt Widgets application with LD_PRELOAD. Once the application object
// exists it reads its VEL_ variables and takes them and itself (LD_PRELOAD) out of the
// environment, so that the programs the application starts (helpers, a second instance) are
// left alone and learn neither the socket nor the script, publishes the automation task's name
// if the application publishes none, starts the automation server when asked to, and runs the
// test script named by VEL_TEST_SCRIPT as the automation task. A script that another user owns,
// that its group or others may write, or that lies in a folder they could change, is refused: it
// would run as this user.
#include "Mv_ConnectionDict.h"
#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mve_SimpleValue.h"
#include "Mvt_SimpleValue.h"
#include "TaskScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

namespace {

const char* const kPreloadVariable = "LD_PRELOAD";
const char* const kScriptVariable = "VEL_TEST_SCRIPT";
const char* const kTaskNameVariable = "VEL_AUTOMATION_TASK";
const char* const kSocketVariable = "VEL_AUTOMATION_SOCKET";
const char* const kAutomationLibraryVariable = "VEL_AUTOMATION_LIBRARY";
// Where the launcher looks for this library: its setting, not the application's.
const char* const kInjectLibraryVariable = "VEL_INJECT_LIBRARY";
// Which process serves. The launcher sets VEL_INJECT_LAUNCHER to its own pid; the process it
// started (the one whose parent that is) replaces it at load with VEL_INJECT_PROCESS, its own pid,
// which an exec keeps. Any other process that loads the library with either set (a helper the
// program starts before its application object, which inherits both) serves nothing.
const char* const kLauncherVariable = "VEL_INJECT_LAUNCHER";
const char* const kProcessVariable = "VEL_INJECT_PROCESS";
const char* const kTaskNameConnection = "AutomationTaskName";
const char* const kDefaultTaskName = "VelAutomation";
const char* const kScriptEntry = "velTestScript";
// The automation server's library of the same build (its name carries the Qt major) and its
// entry: bool (const char* socketPath).
const char* const kAutomationLibrary = VEL_AUTOMATION_FILE_NAME;
const char* const kAutomationEntry = "velStartAutomationServer";
// Result of a script that could not be loaded, was refused or ended by an exception.
constexpr int kScriptFailed = 70;
// After the script, the application gets this long to leave its event loop and end by itself.
constexpr int kExitGraceMs = 10000;

void say(const QString& text) {
    std::fprintf(stderr, "vel-inject: %s\n", qPrintable(text));
    std::fflush(stderr);
}

QString ownLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

bool namesThisLibrary(const QString& entry, const QString& self) {
    if (entry.isEmpty() || self.isEmpty())
        return false;
    const QFileInfo file(entry);
    if (file.exists())
        return file.canonicalFilePath() == self;
    return file.fileName() == QFileInfo(self).fileName();
}

// Entries are separated by colons or spaces; the others are kept in their order.
void removeSelfFromPreload() {
    const char* value = std::getenv(kPreloadVariable);
    if (!value)
        return;
    const QString self = ownLibraryPath();
    QStringList kept;
    const QStringList entries =
        QString::fromLocal8Bit(value).split(QRegularExpression("[: ]"), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (!namesThisLibrary(entry, self))
            kept << entry;
    }
    if (kept.isEmpty())
        unsetenv(kPreloadVariable);
    else
        setenv(kPreloadVariable, kept.join(QLatin1Char(':')).toLocal8Bit().constData(), 1);
}

// The pid in `name`: -1 when it is not set, 0 when it is no pid.
long pidInVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return -1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(value, &end, 10);
    return (errno != 0 || end == value || *end != '\0' || pid <= 0) ? 0 : pid;
}

// At load, before the program's own code runs and starts anything.
__attribute__((constructor)) void markLaunchedProcess() {
    const long launcher = pidInVariable(kLauncherVariable);
    if (launcher > 0 && launcher == static_cast<long>(getppid())) {
        unsetenv(kLauncherVariable);
        setenv(kProcessVariable, QByteArray::number(static_cast<qint64>(getpid())).constData(), 1);
    }
}

// False in a process that the launcher did not start (see kLauncherVariable); true where no
// launcher said which process it started (a script preloading the library itself).
bool isLaunchedProcess() {
    if (pidInVariable(kLauncherVariable) >= 0)
        return false;
    const long process = pidInVariable(kProcessVariable);
    return process < 0 || process == static_cast<long>(getpid());
}

// What the injection was asked for, read once before the variables leave the environment.
struct Request {
    QByteArray script;
    QString taskName;
    QByteArray socket;
    bool libraryNamed = false;
    QByteArray library;
};

Request takeRequestFromEnvironment() {
    Request request;
    request.script = qgetenv(kScriptVariable);
    request.taskName = qEnvironmentVariable(kTaskNameVariable);
    request.socket = qgetenv(kSocketVariable);
    request.libraryNamed = qEnvironmentVariableIsSet(kAutomationLibraryVariable);
    request.library = qgetenv(kAutomationLibraryVariable);
    for (const char* name :
         {kScriptVariable, kTaskNameVariable, kSocketVariable, kAutomationLibraryVariable,
          kInjectLibraryVariable, kLauncherVariable, kProcessVariable})
        unsetenv(name);
    return request;
}

using TextConnection = Mv_ConnectionToModel<Mvt_SimpleValue<QString>>;

QString publishedTaskName() {
    TextConnection connection;
    connection.SetConnectionName(QString::fromLatin1(kTaskNameConnection));
    connection.connect(Mv_ConnectionEnvironment::blankEnvironment());
    QString name;
    if (connection.isConnectedToModel())
        connection.SendMessageToModel(Mvt_SimpleValue<QString>::MsgGet(&name), false);
    return name;
}

// Lives until the library is unloaded, like the toolkit's own published option.
std::unique_ptr<Mve_SimpleValue<QString>>& ourTaskName() {
    static std::unique_ptr<Mve_SimpleValue<QString>> model;
    return model;
}

// The application's name for the automation task, or ours (`asked`, else the default), published.
QString automationTaskName(const QString& asked) {
    QString published = publishedTaskName();
    if (!published.isEmpty())
        return published;
    QString name = asked.isEmpty() ? QString::fromLatin1(kDefaultTaskName) : asked;
    auto model = std::make_unique<Mve_SimpleValue<QString>>(name, false);
    model->SetConnectionName(QString::fromLatin1(kTaskNameConnection));
    model->Publish(Mv_ConnectionDict::Singleton());
    ourTaskName() = std::move(model);
    return name;
}

void startAutomationServerIfAsked(const Request& request) {
    const QByteArray& socket = request.socket;
    if (socket.isEmpty())
        return;
    const QByteArray library =
        request.libraryNamed ? request.library : QByteArray(kAutomationLibrary);
    void* handle = dlopen(library.constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        say(QStringLiteral("%1 is set but the automation server's library %2 did not load: %3")
                .arg(kSocketVariable, QString::fromLocal8Bit(library),
                     QString::fromLocal8Bit(dlerror())));
        return;
    }
    using Start = bool (*)(const char*);
    auto start = reinterpret_cast<Start>(dlsym(handle, kAutomationEntry));
    if (!start || !start(socket.constData()))
        say(QStringLiteral("the automation server did not start on %1")
                .arg(QString::fromLocal8Bit(socket)));
}

int& scriptResult() {
    static int result = 0;
    return result;
}

// Whatever the application's main does after its loop ends, the process ends with the result.
void endWithScriptResult() {
    std::fflush(nullptr);
    _exit(scriptResult());
}

void finish(int result) {
    scriptResult() = result;
    say(QStringLiteral("test script finished with %1").arg(result));
    std::atexit(endWithScriptResult);
    QCoreApplication::exit(result);
    QTimer::singleShot(kExitGraceMs, [] { endWithScriptResult(); });
}

using ScriptEntry = int (*)();

void runScript(ScriptEntry entry) {
    int result = kScriptFailed;
    try {
        result = entry();
    } catch (const std::exception& error) {
        say(QStringLiteral("test script ended by an exception: %1")
                .arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        say(QStringLiteral("test script ended by an unknown exception"));
    }
    finish(result);
}

// Why the file or folder `what` (`kind`: "it", "its folder ...") could be changed by another
// user, or empty when it cannot: owned by this user or root, writable by nobody else (a folder
// that others may write is safe with the sticky bit: they cannot rename or remove our entries).
QString ownershipRefusal(const struct stat& what, const QString& kind, bool folder) {
    // Root may change any file anyway; anyone else's file is theirs to change.
    if (what.st_uid != geteuid() && what.st_uid != 0)
        return QStringLiteral("%1 is owned by user %2, not by this user (%3)")
            .arg(kind)
            .arg(what.st_uid)
            .arg(geteuid());
    if ((what.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (folder && (what.st_mode & S_ISVTX) != 0))
        return QString();
    return QStringLiteral("%1 is writable by %2 (mode %3)")
        .arg(kind,
             (what.st_mode & S_IWOTH) != 0 ? QStringLiteral("every user")
                                           : QStringLiteral("its group"),
             QString::number(what.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
}

// Why the script at the canonical path `file` must not run as this user, or empty when it may.
// Its folders are checked up to the root, so that nobody else can put another file in its
// place between this check and the load.
QString scriptRefusal(const QString& file) {
    struct stat status {};
    if (stat(QFile::encodeName(file).constData(), &status) != 0)
        return QStringLiteral("it cannot be examined: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    QString why = ownershipRefusal(status, QStringLiteral("it"), false);
    for (QString folder = QFileInfo(file).path(); why.isEmpty();
         folder = QFileInfo(folder).path()) {
        if (stat(QFile::encodeName(folder).constData(), &status) != 0)
            return QStringLiteral("its folder %1 cannot be examined").arg(folder);
        why = ownershipRefusal(status, QStringLiteral("its folder %1").arg(folder), true);
        if (folder == QLatin1String("/"))
            break;
    }
    return why;
}

void failScript(const QByteArray& path, const QString& why) {
    say(QStringLiteral("the test script %1 %2").arg(QString::fromLocal8Bit(path), why));
    // The application must not run on unattended as if the test had passed.
    QTimer::singleShot(0, [] { finish(kScriptFailed); });
}

void addScriptTask(const QString& taskName, const QByteArray& path) {
    if (path.isEmpty())
        return;
    // The file checked is the file loaded: by its canonical path, in folders nobody else may
    // change, so no symbolic link on the way can be turned elsewhere after the check.
    const QString canonical = QFileInfo(QString::fromLocal8Bit(path)).canonicalFilePath();
    if (canonical.isEmpty()) {
        failScript(path, QStringLiteral("did not load: no such file"));
        return;
    }
    const QString refusal = scriptRefusal(canonical);
    if (!refusal.isEmpty()) {
        failScript(path, QStringLiteral("is refused: %1").arg(refusal));
        return;
    }
    void* handle = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    ScriptEntry entry =
        handle ? reinterpret_cast<ScriptEntry>(dlsym(handle, kScriptEntry)) : nullptr;
    if (!entry) {
        failScript(path, QStringLiteral("did not load: %1")
                             .arg(QString::fromLocal8Bit(handle ? "no velTestScript" : dlerror())));
        return;
    }
    TaskScheduler::instance()->addTask(taskName.toStdString(), [entry] { runScript(entry); });
}

// Runs inside the application object's constructor: only what needs no window yet. The task
// first runs when the application's event loop does.
void startInApplication() {
    // Here and not at load: a launcher in front of the application (a shell, a timeout) must
    // pass the library on to it.
    const bool launched = isLaunchedProcess();
    removeSelfFromPreload();
    const Request request = takeRequestFromEnvironment();
    if (!launched) {
        say(QString("pid %1 is not the process the launcher started: it serves nothing")
                .arg(static_cast<qint64>(getpid())));
        return;
    }
    const QString taskName = automationTaskName(request.taskName);
    startAutomationServerIfAsked(request);
    addScriptTask(taskName, request.script);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startInApplication)
