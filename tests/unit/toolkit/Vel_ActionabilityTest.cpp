// The one check of whether an action can reach its target: which obstacle gives which reason,
// and what the pointer and key operations send (nothing) when one is in the way.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_Actionability.h"
#include "Vel_FailureReason.h"
#include "Vel_Fill.h"
#include "Vel_KeyOperations.h"
#include "Vel_PointerOperations.h"
#include "Vel_WindowActivation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

namespace {

using Vel_Toolkit::Detail::ActionKind;
using Vel_Toolkit::Detail::Obstacle;

// Puts one obstacle at a time between an action and a small main window, then checks the obstacle
// kind, the reason text and the records that were sent. The table test asks the check directly
// through pointerCheck, while the later tests go through mouseLeftClick, fill and keyType. SetUp
// leaves the window active, and the looped cases activate it again after each round because an
// obstacle may have taken the activation away. Where the tests compare records, the session is
// cleared just before the action, so that what it holds afterwards came from that action.
const unsigned short VK_ESCAPE = 0x1B;

class Actionability : public testing::Test {
protected:
    void SetUp() override {
        session.moveCursorWithRecords();
        // Keeps the pointer off the window, which starts at (100, 100), so that no test begins
        // with it over a target.
        QCursor::setPos(0, 0);
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        window->setWindowTitle("Main");
        auto* layout = new QVBoxLayout(window.get());
        button = new QPushButton("Go");
        button->setObjectName("Go");
        check = new QCheckBox("Check");
        check->setObjectName("Check");
        area = new QScrollArea;
        area->setObjectName("Area");
        // At most 80 of the content's 600 pixels show at once, so the field at y 500 starts out of
        // view until something scrolls to it.
        area->setFixedHeight(80);
        auto* content = new QWidget;
        content->setObjectName("Content");
        content->setFixedSize(200, 600);
        below = new QLineEdit(content);
        below->setObjectName("Below");
        below->setGeometry(10, 500, 150, 25);
        area->setWidget(content);
        layout->addWidget(button);
        layout->addWidget(check);
        layout->addWidget(area);
        window->setGeometry(100, 100, 300, 300);
        // A fatal failure here skips the test body, which would otherwise fail for the wrong
        // reason on a window that is not active.
        ASSERT_TRUE(vel_showAndActivate(window.get()));
    }

    void TearDown() override {
        // An open popup is state of the whole application, so it is closed here while the window
        // it belongs to still exists.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // The point is the centre of the whole widget, not of its visible part, so for a field
    // scrolled out of view it lies outside the scroll area's viewport.
    Vel_Toolkit::Detail::Actionability pointerCheck(QWidget* target) {
        return Vel_Toolkit::Detail::actionability(
            target, target->mapToGlobal(target->rect().center()), ActionKind::Pointer);
    }

    // An application-modal dialog opened from the main window, as QDialog::exec opens one.
    QDialog* openModal() {
        // The window owns the dialog, so the returned pointer is good until the window is
        // destroyed. The dialog is shown without a loop of its own, so the test goes on at once.
        auto* dialog = new QDialog(window.get());
        dialog->setObjectName("SettingsDialog");
        dialog->setWindowTitle("Settings");
        // Has to come before show(): Qt ignores a change of modality on a window that is already
        // visible.
        dialog->setWindowModality(Qt::ApplicationModal);
        auto* name = new QLineEdit(dialog);
        name->setObjectName("SettingsName");
        // Clear of the main window, which covers x and y from 100 to 400, so it is the modality
        // that stands in the way and not the dialog's area.
        dialog->setGeometry(500, 500, 200, 100);
        dialog->show();
        return dialog;
    }

    QMenu* openPopup() {
        auto* menu = new QMenu(window.get());
        menu->setObjectName("Popup");
        menu->addAction("First");
        // Opened to the right of the main window, which ends at x 400. The popup is an obstacle
        // because it is open, not because it covers the target. popup() returns at once, where
        // exec() would wait for a choice.
        menu->popup(QPoint(700, 100));
        return menu;
    }

    // Declared first and so destroyed last, after the window and the widgets in it.
    Vel_RecordingSession session;
    std::unique_ptr<QWidget> window;
    // These pointers are borrowed: the widgets belong to the window through its layout and the
    // scroll area, and go when it goes.
    QPushButton* button = nullptr;
    QCheckBox* check = nullptr;
    QScrollArea* area = nullptr;
    QLineEdit* below = nullptr;
};

// Each obstacle on its own, with the words its reason must hold.
TEST_F(Actionability, EachObstacleGivesItsKindAndNamesWhatIsInTheWay) {
    struct Case {
        const char* what;
        std::function<QWidget*()> arrange; // returns the target
        Obstacle obstacle;
        std::string mention;
    };
    // The lambdas run one by one in the loop below, so an obstacle does not exist yet while the
    // rows before it are checked. Each row relies on the loop having undone the one before.
    const std::vector<Case> cases = {
        {"nothing in the way", [&] { return button; }, Obstacle::None, ""},
        {"hidden",
         [&] {
             check->hide();
             return check;
         },
         Obstacle::Hidden, "QCheckBox \"Check\" is hidden"},
        {"disabled through its parent",
         [&] {
             // Disabling a widget disables everything inside it, so the field counts as disabled
             // without being touched itself. It is also below the fold at this moment, so this row
             // fixes an order as well: Disabled is reported ahead of OutOfView.
             area->setEnabled(false);
             return below;
         },
         Obstacle::Disabled, "QLineEdit \"Below\" is disabled"},
        {"a modal dialog",
         [&] {
             openModal();
             return button;
         },
         Obstacle::Blocked, "the window \"Settings\" (modal) blocks QWidget \"Window\""},
        {"an open popup",
         [&] {
             openPopup();
             return check;
         },
         Obstacle::Popup, "the popup QMenu \"Popup\" is open over it"},
        {"below the fold of a scroll area", [&] { return below; }, Obstacle::OutOfView,
         "no part of QLineEdit \"Below\" is in view"},
        {"another application's window on top",
         [&] {
             session.backend().simulateCoveredByForeignWindow(true);
             return button;
         },
         Obstacle::Covered, "of another application, not the window of QPushButton \"Go\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* target = c.arrange();
        const auto found = pointerCheck(target);
        EXPECT_EQ(found.obstacle, c.obstacle) << found.reason.toStdString();
        EXPECT_NE(found.reason.toStdString().find(c.mention), std::string::npos)
            << found.reason.toStdString();
        // Back to nothing in the way for the next case.
        session.backend().simulateCoveredByForeignWindow(false);
        // These steps run after every row, whatever it changed, since undoing something that was
        // not done has no effect.
        check->show();
        area->setEnabled(true);
        // topLevelWidgets() returns a list of its own, so closing windows inside the loop does not
        // disturb the iteration.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get() && top->isVisible())
                top->close();
        ASSERT_TRUE(vel_showAndActivate(window.get()));
    }
}

TEST_F(Actionability, WhatAModalDialogBlocksAndWhatItLetsThrough) {
    QDialog* dialog = openModal();
    auto* inside = dialog->findChild<QLineEdit*>("SettingsName");
    EXPECT_EQ(Vel_Toolkit::Detail::modalBlockerOf(button), dialog);
    EXPECT_EQ(Vel_Toolkit::Detail::modalBlockerOf(inside), nullptr) << "the dialog's own field";
    // A window opened from the dialog (a popup of its own) is not blocked by it.
    auto* fromDialog = new QWidget(dialog, Qt::Tool);
    fromDialog->show();
    EXPECT_EQ(Vel_Toolkit::Detail::modalBlockerOf(fromDialog), nullptr);
    // A window-modal dialog blocks only the window it was opened from.
    dialog->close();
    // This window has no parent and so no tie to the main window. The application-modal dialog had
    // to be closed first, as it would block this one too.
    auto other = std::make_unique<QWidget>();
    other->setGeometry(600, 100, 100, 100);
    other->show();
    // The parent passed here decides what the sheet blocks, since window modality follows
    // parentage.
    auto* sheet = new QDialog(window.get());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    EXPECT_EQ(Vel_Toolkit::Detail::modalBlockerOf(button), sheet);
    EXPECT_EQ(Vel_Toolkit::Detail::modalBlockerOf(other.get()), nullptr);
    sheet->close();
}

TEST_F(Actionability, APressUnderAModalDialogSendsNothingAndSaysSo) {
    openModal();
    session.clear();
    EXPECT_FALSE(Vel_Toolkit::mouseLeftClick("Window.Go"));
    EXPECT_TRUE(session.records().empty()) << "not even the move";
    EXPECT_NE(Vel_Toolkit::lastFailureReason().toStdString().find(
                  "nothing sent: the window \"Settings\" (modal) blocks"),
              std::string::npos)
        << Vel_Toolkit::lastFailureReason().toStdString();
    // The field the dialog holds is not typed into by a fill of the blocked window's field.
    EXPECT_FALSE(Vel_Toolkit::fill("Window.Area.Below", "abc"));
    // The session was not cleared between the two calls, so the empty list speaks for the click
    // and the fill together.
    EXPECT_TRUE(session.records().empty());
}

TEST_F(Actionability, AnOpenPopupIsClosedWithEscapeBeforeAClickElsewhere) {
    openPopup();
    // The application's part: Escape closes the popup.
    session.backend().setObserver([](const Vel_Platform::INPUT& record, bool accepted) {
        // Waits for the release, the second half of the tap, so that both Escape records have been
        // made before the popup closes.
        if (accepted && record.type == Vel_Platform::VEL_INPUT_KEYBOARD &&
            record.ki.wVk == VK_ESCAPE && (record.ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_KEYUP))
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
    });
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Window.Check"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    const std::vector<Vel_Platform::INPUT> records = session.records();
    // Two records for the Escape tap and at least a move, a press and a release for the click make
    // five. The size must be known before records[2] and begin() + 2 are used.
    ASSERT_GE(records.size(), 5u);
    EXPECT_EQ(std::vector<Vel_Platform::INPUT>(records.begin(), records.begin() + 2),
              vel_tap(VK_ESCAPE))
        << "the Escape comes first";
    EXPECT_EQ(records[2].type, static_cast<unsigned>(Vel_Platform::VEL_INPUT_MOUSE));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Actionability, AFieldBelowTheFoldIsScrolledIntoViewBeforeItIsClicked) {
    // The starting state matters: were the field already in view, the click would succeed without
    // any scrolling.
    EXPECT_EQ(pointerCheck(below).obstacle, Obstacle::OutOfView);
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("Window.Area.Below"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    // The centre is mapped again here, because scrolling moved the field and a point taken before
    // the click would be out of date.
    EXPECT_TRUE(pointerCheck(below).ok()) << pointerCheck(below).reason.toStdString();
    EXPECT_TRUE(Vel_Toolkit::Detail::visiblePart(below).contains(
        below->mapToGlobal(below->rect().center())));
}

TEST_F(Actionability, KeysWithNoFocusedWindowOrTheFocusElsewhereSendNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string mention;
    };
    const std::vector<Case> cases = {
        {"no window of ours active",
         [] {
             // A window that held the focus closes and gives it to no one, as on a display
             // without a window manager.
             QWidget passing;
             passing.setGeometry(700, 100, 50, 50);
             vel_showAndActivate(&passing);
             passing.hide();
             // Lets the loss of the focus be handled while the passing window still exists; it is
             // destroyed when this lambda returns.
             QCoreApplication::processEvents();
         },
         "no key sent: no window of the application has the keyboard focus"},
        {"another application holds the focus",
         [&] { session.backend().simulateFocusInForeignWindow(true); },
         "no key sent: the keyboard focus is in window 0xf0f0f0f0 of another application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Comes after the arranging, so that nothing recorded while the obstacle was set up is
        // counted against keyType.
        session.clear();
        EXPECT_FALSE(Vel_Toolkit::keyType("x", false));
        EXPECT_TRUE(session.records().empty());
        EXPECT_NE(Vel_Toolkit::lastFailureReason().toStdString().find(c.mention), std::string::npos)
            << Vel_Toolkit::lastFailureReason().toStdString();
        session.backend().simulateFocusInForeignWindow(false);
        ASSERT_TRUE(vel_showAndActivate(window.get()));
    }
    // The counter-check: the same call now goes through, so the refusals above came from the focus
    // and not from the key or the session.
    session.clear();
    EXPECT_TRUE(Vel_Toolkit::keyType("x", false)) << "with the focus back, keys go";
    EXPECT_FALSE(session.records().empty());
}

} // namespace
