// The text editor from the distribution, unmodified: typing of every kind of character, menus
// built in a form designer (by object names and by texts), the file dialog of Ctrl+O opened by
// a key, worked and cancelled, a context menu, and its About dialog, each read back from the
// editor's own widgets.
#include "Vel_ScriptSupport.h"

#include "Vel_Accelerators.h"
#include "Vel_KeyOperations.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <memory>
#include <vector>

namespace {

const QString kWindow = "FPwin";
const QString kBar = "FPwin.menuBar";
constexpr int kWaitMs = 5000;

// The text edit of the current tab, given a name: the editor names none.
QPlainTextEdit* currentEditor() {
    auto* tabs = vel_visibleWidget<QTabWidget>();
    QWidget* page = tabs ? tabs->currentWidget() : nullptr;
    auto* editor = page ? page->findChild<QPlainTextEdit*>() : nullptr;
    if (!editor)
        return nullptr;
    // Only the current tab's editor carries the name: the others are hidden.
    for (QPlainTextEdit* other : tabs->findChildren<QPlainTextEdit*>("Text"))
        other->setObjectName(QString());
    editor->setObjectName("Text");
    return editor;
}

QFileDialog* visibleFileDialog() {
    return vel_visibleWidget<QFileDialog>();
}

std::string reason() {
    return Vel_Toolkit::lastFailureReason().toStdString();
}

class Editor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Vel_Toolkit::waitForWidget(kWindow, kWaitMs)) << reason();
        ASSERT_TRUE(Vel_Toolkit::activateWindow(kWindow, kWaitMs)) << reason();
        editor = currentEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(Vel_Toolkit::mouseLeftClick(kWindow + ".Text")) << reason();
        // Emptied as a user would: the script changes nothing behind the editor's back, which
        // may be in the middle of a handler of its own.
        ASSERT_TRUE(Vel_Toolkit::keyAccel("Ctrl+a"));
        ASSERT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Delete, false));
        ASSERT_TRUE(
            Vel_Toolkit::waitFor([this] { return editor->toPlainText().isEmpty(); }, kWaitMs));
    }

    QPlainTextEdit* editor = nullptr;
};

TEST_F(Editor, TypedTextArrivesExactly) {
    const QString text =
        QString::fromUtf8("Hello, World! (1+2=3) \"q\" 'x' [a]{b} <c> ~`@#$%^&*_|\\/?\n"
                          "Second LINE; caf\u00e9 \u00df \u20ac \u00fc \u0416\u0436.\nEnd");
    ASSERT_TRUE(Vel_Toolkit::keyType(text, false));
    EXPECT_TRUE(Vel_Toolkit::waitFor([&] { return editor->toPlainText() == text; }, kWaitMs))
        << editor->toPlainText().toStdString();
}

TEST_F(Editor, MenusByObjectNameAndByText) {
    ASSERT_TRUE(Vel_Toolkit::keyType("mixed Case text", false));
    ASSERT_TRUE(
        Vel_Toolkit::waitFor([&] { return editor->toPlainText() == "mixed Case text"; }, kWaitMs));

    // Object names, as the form designer gave them: the menu and its action.
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "menuEdit.actionSelectAll"));
    EXPECT_TRUE(Vel_Toolkit::waitFor(
        [&] { return editor->textCursor().selectedText() == "mixed Case text"; }, kWaitMs));

    // Texts as the user reads them, without their mnemonic markers.
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect(kBar, "Edit.To Upper Case"));
    EXPECT_TRUE(
        Vel_Toolkit::waitFor([&] { return editor->toPlainText() == "MIXED CASE TEXT"; }, kWaitMs))
        << editor->toPlainText().toStdString();

    // The menu's state, read on the plain menu bar.
    EXPECT_EQ(Vel_Toolkit::isMenuBarItemEnabled(kBar, "Edit.Undo"), "True");
    EXPECT_EQ(Vel_Toolkit::IsMenuBarItemChecked(kBar, "menuOptions.actionWrap"),
              editor->lineWrapMode() == QPlainTextEdit::NoWrap ? "False" : "True");
}

// Ctrl+O opens the file dialog from the key's handler: the script goes on while it is open.
TEST_F(Editor, TheFileDialogOfCtrlOIsWorkedAndCancelled) {
    const QString path = qEnvironmentVariable("VEL_SCRIPT_HOME", QDir::tempPath()) + "/notes.txt";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("written before the test\nsecond line\n");
    }

    ASSERT_TRUE(Vel_Toolkit::keyAccel("Ctrl+o"));
    ASSERT_TRUE(Vel_Toolkit::waitFor([] { return visibleFileDialog() != nullptr; }, kWaitMs));
    QFileDialog* dialog = visibleFileDialog();
    dialog->setObjectName("OpenDialog");
    ASSERT_TRUE(Vel_Toolkit::activateWindow("OpenDialog", kWaitMs)) << reason();
    ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("OpenDialog.fileNameEdit")) << reason();
    ASSERT_TRUE(Vel_Toolkit::keyType(path, false));
    ASSERT_TRUE(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false));
    EXPECT_TRUE(Vel_Toolkit::waitFor([] { return visibleFileDialog() == nullptr; }, kWaitMs));
    EXPECT_TRUE(Vel_Toolkit::waitFor(
        [] {
            QPlainTextEdit* opened = currentEditor();
            return opened && opened->toPlainText() == "written before the test\nsecond line\n";
        },
        kWaitMs));

    // Again, and cancelled with its own button: nothing more opens.
    ASSERT_TRUE(Vel_Toolkit::activateWindow(kWindow, kWaitMs)) << reason();
    const int tabs = vel_visibleWidget<QTabWidget>()->count();
    ASSERT_TRUE(Vel_Toolkit::keyAccel("Ctrl+o"));
    ASSERT_TRUE(Vel_Toolkit::waitFor([] { return visibleFileDialog() != nullptr; }, kWaitMs));
    visibleFileDialog()->setObjectName("OpenDialog");
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("OpenDialog.'Cancel'")) << reason();
    EXPECT_TRUE(Vel_Toolkit::waitFor([] { return visibleFileDialog() == nullptr; }, kWaitMs));
    EXPECT_EQ(vel_visibleWidget<QTabWidget>()->count(), tabs);
}

TEST_F(Editor, AContextMenuItemIsChosenByItsText) {
    ASSERT_TRUE(Vel_Toolkit::keyType("context", false));
    ASSERT_TRUE(Vel_Toolkit::waitFor([&] { return editor->toPlainText() == "context"; }, kWaitMs));
    // The closed Edit menu holds an item of the same text.
    EXPECT_TRUE(Vel_Toolkit::contextMenuSelect(kWindow + ".Text", "Select All")) << reason();
    EXPECT_TRUE(Vel_Toolkit::waitFor(
        [&] { return editor->textCursor().selectedText() == "context"; }, kWaitMs));
}

// The About dialog, opened by its menu item from the task and closed with its own button, while
// hidden dialogs hold the same names: the editor deletes its own dialogs when they close, so the
// script leaves two behind as an application that keeps its dialogs would.
TEST_F(Editor, TheAboutDialogIsClosedWithItsButtonWhileHiddenNamesakesExist) {
    std::vector<std::unique_ptr<QDialog>> namesakes;
    for (int i = 0; i < 2; ++i) {
        auto dialog = std::make_unique<QDialog>();
        dialog->setObjectName("AboutDialog");
        new QPushButton("Close", dialog.get());
        dialog->show();
        dialog->hide();
        namesakes.push_back(std::move(dialog));
    }
    ASSERT_EQ(Vel_Toolkit::subMenuBarSelect("menuHelp.actionAbout"), 0);
    ASSERT_TRUE(Vel_Toolkit::waitForWidget("AboutDialog", kWaitMs)) << reason();
    QDialog* about = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == "AboutDialog")
            about = qobject_cast<QDialog*>(window);
    }
    ASSERT_NE(about, nullptr);
    const QPointer<QDialog> shown = about;
    // Just shown, the dialog may not yet be where Qt will place it: the press check then refuses
    // and sends nothing (on a loaded machine "at (x, y) is QWidget tab"), so the click is tried
    // again until it is taken, bounded.
    EXPECT_TRUE(Vel_Toolkit::waitFor(
        [] { return Vel_Toolkit::mouseLeftClick("AboutDialog.'Close'"); }, kWaitMs))
        << reason();
    EXPECT_TRUE(Vel_Toolkit::waitFor([&] { return !shown || !shown->isVisible(); }, kWaitMs));
    for (const auto& namesake : namesakes)
        EXPECT_FALSE(namesake->isVisible());
    EXPECT_TRUE(Vel_Toolkit::activateWindow(kWindow, kWaitMs)) << reason();
}

} // namespace
