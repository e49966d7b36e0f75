// The host's application object: a QApplication that knows the application's main window.
#pragma once

#include "RoxCoreExport.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

class ROXCORE_EXPORT Rox_Application : public QApplication {
    Q_OBJECT
public:
    Rox_Application(int& argc, char** argv);
    ~Rox_Application() override;

    // The window set with setMainWindow, or null (also once that window is deleted).
    virtual QWidget* mainWindow() const;
    void setMainWindow(QWidget* window);

private:
    QPointer<QWidget> mainWindow_;
};
