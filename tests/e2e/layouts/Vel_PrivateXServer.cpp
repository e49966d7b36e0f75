#include "Vel_PrivateXServer.h"

#include <QElapsedTimer>

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 5000;

} // namespace

Vel_PrivateXServer::~Vel_PrivateXServer() {
    if (running()) {
        process_->terminate();
        if (!process_->waitForFinished(kStopTimeoutMs))
            kill();
    }
}

bool Vel_PrivateXServer::start() {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1: the server writes its display number on our pipe once it accepts clients.
    process_->start(
        "Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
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
