// A private Xvfb for one test process: its own keymap to change, its own server to kill.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

class Vel_PrivateXServer {
public:
    ~Vel_PrivateXServer();
    // Starts Xvfb on a free display; false when it did not come up.
    bool start();
    // Ends the server abruptly, as a crash would.
    void kill();
    bool running() const;
    // ":N"
    const QString& name() const { return name_; }

private:
    std::unique_ptr<QProcess> process_;
    QString name_;
};
