// The sample application's second window (only with --obstacles): situations in which an action
// would not reach its target — a modal dialog over the main window, an open completer popup,
// fields below the fold of (nested) scroll areas, over-wide list items, a combo box whose popup
// is narrower than its entries. It also logs, into the main window's event log, which widget
// every real mouse press and key press reached and where the focus went, so that a test can
// show that a refused action sent nothing anywhere.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QDialog;
class Vel_SampleMainWindow;

class Vel_ObstacleWindow : public QWidget {
    Q_OBJECT
public:
    // Logs into `mainWindow`, which also parents the settings dialog. Installs the
    // application-wide press and focus log for as long as this window lives.
    explicit Vel_ObstacleWindow(Vel_SampleMainWindow* mainWindow);
    ~Vel_ObstacleWindow() override;

    // Where the window sits: right of the 1200 px wide main window, on a 1920x1080 screen.
    static constexpr int kLeft = 1230;
    static constexpr int kTop = 0;
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 700;
    // Milliseconds after which "Open Settings Briefly" closes its dialog again.
    static constexpr int kBriefSettingsMs = 1500;
    // The settings dialog's place relative to the main window (over its right half, clear of
    // the form on its left) and its size.
    static constexpr QPoint kSettingsOffset{700, 300};
    static constexpr QSize kSettingsSize{320, 160};

private:
    void openSettings(bool brief);
    QWidget* buildFold();
    QWidget* buildWideList();
    QWidget* buildNarrowCombo();

    Vel_SampleMainWindow* mainWindow_;
    QObject* inputLog_ = nullptr;
};
