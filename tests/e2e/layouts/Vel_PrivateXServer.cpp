#include "Vel_PrivateXServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;
constexpr int kXauthTimeoutMs = 10000;
// Random 32-bit words in one cookie (MIT-MAGIC-COOKIE-1 takes 16 bytes).
constexpr int kCookieWords = 4;

// A 0700 folder for the process's cookie files, removed when the process ends.
const QTemporaryDir& authorityFolder() {
    static const QTemporaryDir folder(QDir::tempPath() + "/vel-xauth-XXXXXX");
    return folder;
}

QByteArray freshCookie() {
    QByteArray cookie;
    for (int i = 0; i < kCookieWords; ++i)
        cookie +=
            QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return cookie;
}

// Adds an entry for `display` with `cookie` to the 0600 file `path`. The command goes to xauth
// on its standard input: on its command line every user could read the cookie.
bool addCookie(const QString& path, const QString& display, const QByteArray& cookie) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0600);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    QProcess xauth;
    xauth.start("xauth", {"-q", "-f", path, "source", "-"});
    if (!xauth.waitForStarted(kXauthTimeoutMs))
        return false;
    xauth.write("add " + display.toLatin1() + " . " + cookie + "\n");
    xauth.closeWriteChannel();
    return xauth.waitForFinished(kXauthTimeoutMs) && xauth.exitStatus() == QProcess::NormalExit &&
           xauth.exitCode() == 0;
}

} // namespace

Vel_PrivateXServer::~Vel_PrivateXServer() {
    if (running()) {
        process_->terminate();
        if (!process_->waitForFinished(kStopTimeoutMs))
            kill();
    }
}

QString Vel_PrivateXServer::xauthority() {
    return authorityFolder().filePath("xauthority");
}

bool Vel_PrivateXServer::start() {
    static int servers = 0;
    if (!authorityFolder().isValid())
        return false;
    // The server reads every cookie of its file whatever display an entry names; the number is
    // known only once it runs. So its file first, the clients' entry for that number after.
    const QByteArray cookie = freshCookie();
    const QString serverFile = authorityFolder().filePath(QString("server-%1").arg(++servers));
    if (!addCookie(serverFile, ":0", cookie))
        return false;
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1: the server writes its display number on our pipe once it accepts clients.
    process_->start("Xvfb", {"-displayfd", "1", "-auth", serverFile, "-noreset", "-nolisten", "tcp",
                             "-screen", "0", "1280x800x24"});
    if (!process_->waitForStarted(kStartTimeoutMs))
        return false;
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < kStartTimeoutMs) {
        if (!process_->waitForReadyRead(100) && process_->state() != QProcess::Running)
            return false;
        number += process_->readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty())
        return false;
    name_ = ":" + QString::fromLatin1(number);
    if (!addCookie(xauthority(), name_, cookie))
        return false;
    qputenv("XAUTHORITY", QFile::encodeName(xauthority()));
    return true;
}

void Vel_PrivateXServer::kill() {
    if (!process_)
        return;
    process_->kill();
    process_->waitForFinished(kStopTimeoutMs);
}

bool Vel_PrivateXServer::running() const {
    return process_ && process_->state() == QProcess::Running;
}
