// A private Xvfb for one test process: its own keymap to change, its own server to kill. It
// takes only clients that hold its fresh MIT-MAGIC-COOKIE-1.
#pragma once

#include <QProcess>
#include <QString>

#include <memory>

class Vel_PrivateXServer {
public:
    ~Vel_PrivateXServer();
    // Starts Xvfb on a free display with a fresh cookie, adds the cookie to the process's
    // clients' file (xauthority()) and points XAUTHORITY at that file, so this process and what
    // it starts get in; false when it did not come up.
    bool start();
    // Ends the server abruptly, as a crash would.
    void kill();
    bool running() const;
    // ":N"
    const QString& name() const { return name_; }
    // The cookie file of this process's private servers, readable by its user only.
    static QString xauthority();

private:
    std::unique_ptr<QProcess> process_;
    QString name_;
};
