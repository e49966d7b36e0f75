// Shared fixture of the menu unit tests: a window with a host menu bar built in the test, the
// recording backend, and an application stand-in in which each Escape closes one popup.
#pragma once

#include "Vel_ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStringList>

#include <memory>
#include <vector>

class Rox_MenuBar;

// Window "Window" with the Rox_MenuBar "TestBar" holding the menu "Tools" (title "&Tools"):
//   Run ("Run Now"), Old ("Old Stuff", disabled), Hidden ("Hidden Item", hidden),
//   Toggle ("Toggle", checked), Plain toggle Unticked ("Unticked", unchecked), a separator,
//   the sub-menu More ("More Things") with Deep ("Deep Item");
// a plain QMenuBar "PlainBar", the button Plain and the disabled button Off.
class MenuFixture : public testing::Test {
public:
    // Yields of one closing pass with nothing open: three settled Escapes, then the yield.
    // Yields of one Escape of the closing: its settle, then one yield before the next look.
    static constexpr unsigned long long kClosingYields = 101 + 1;

protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the Tools popup directly, as if the user had opened it.
    void openTools();
    QPoint centreOfAction(QWidget* owner, QAction* action) const;

    // What closing sends for `escapes` popups: Escape pressed and released that many times.
    static std::vector<Vel_Platform::INPUT> closingRecords(size_t escapes = 1);
    Vel_RecordingSession session;
    Vel_YieldCounter yields;
    std::unique_ptr<QMainWindow> window;
    Rox_MenuBar* bar = nullptr;
    QMenu* tools = nullptr;
    QMenu* more = nullptr;
    QAction* run = nullptr;
    QAction* old = nullptr;
    QAction* hidden = nullptr;
    QAction* toggle = nullptr;
    QAction* unticked = nullptr;
    QAction* deep = nullptr;
    // Object names of the triggered actions, in order.
    QStringList triggered;
    // Records sent before each trigger, and whether a popup was active then.
    std::vector<size_t> recordsAtTrigger;
    std::vector<bool> popupAtTrigger;

private:
    QAction* addAction(QMenu* menu, const QString& objectName, const QString& text);
};

// While alive, every Escape press that reaches the recording backend closes the active popup,
// as the application would on a real display.
class EscapeClosesPopups {
public:
    explicit EscapeClosesPopups(Vel_RecordingSession& session);

private:
    Vel_RecordingSession& session_;
    size_t escapesSeen_ = 0;
    Vel_ScopedYieldHook hook_;
    void onYield();
};
