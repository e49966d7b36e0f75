// The calculator from the distribution, unmodified: expressions typed with real keys, results
// read from its own result display, its menus chosen by their texts.
#include "Vel_ScriptSupport.h"

#include "Vel_KeyOperations.h"
#include "Vel_Menus.h"
#include "Vel_PointerOperations.h"

#include <gtest/gtest.h>

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "TaskScheduler.h"

#include <QAction>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>

namespace {

class Calculator : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The program names none of these widgets.
        window = vel_nameVisibleWidget<QMainWindow>("Calculator");
        if (window) {
            window->menuBar()->setObjectName("Menus");
            editor = vel_nameVisibleWidget<QPlainTextEdit>("Expression", "Editor");
            results = vel_nameVisibleWidget<QPlainTextEdit>("Results", "ResultDisplay");
        }
        // The completion popup opens while an identifier is typed and, on a display without a
        // window manager, Qt sometimes leaves the keyboard focus on it after it closes: the
        // Return that follows then goes to the closed popup and nothing is evaluated. The
        // program's own setting turns it off.
        if (!window)
            return;
        if (!Vel_Toolkit::menuBarSelect("Calculator.Menus",
                                        "Settings.Behavior.Automatic Completion")) {
            completionProblem = Vel_Toolkit::lastFailureReason();
            return;
        }
        const QAction* action = completionAction();
        if (action == nullptr || action->isChecked())
            completionProblem = QStringLiteral("automatic completion is still on");
    }

    static QAction* completionAction() {
        for (QAction* action : window->findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("Automatic &Completion"))
                return action;
        }
        return nullptr;
    }

    void SetUp() override {
        ASSERT_NE(window, nullptr);
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(completionProblem.isEmpty()) << completionProblem.toStdString();
        ASSERT_TRUE(Vel_Toolkit::activateWindow("Calculator", 5000))
            << Vel_Toolkit::lastFailureReason().toStdString();
        ASSERT_TRUE(Vel_Toolkit::mouseLeftClick("Calculator.Expression"));
    }

    // Types the expression and Return, and waits for the display to show its result.
    static bool evaluate(const QString& expression, const QString& result) {
        if (!Vel_Toolkit::keyType(expression, false))
            return false;
        if (!Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false))
            return false;
        const QString line = QStringLiteral("= ") + result;
        return Vel_Toolkit::waitFor([&] { return results->toPlainText().contains(line); }, 5000);
    }

    static QMainWindow* window;
    static QPlainTextEdit* editor;
    static QPlainTextEdit* results;
    static QString completionProblem;
};

QMainWindow* Calculator::window = nullptr;
QPlainTextEdit* Calculator::editor = nullptr;
QPlainTextEdit* Calculator::results = nullptr;
QString Calculator::completionProblem;

TEST_F(Calculator, TypedExpressionsGiveTheirResults) {
    struct Case {
        const char* expression;
        const char* result;
    };
    for (const Case& c : {Case{"6*7", "42"}, Case{"2^10", "1024"}, Case{"(1+2)*(3+4)", "21"},
                          Case{"1/4", "0.25"}, Case{"sqrt(16)-10", "-6"}}) {
        SCOPED_TRACE(c.expression);
        EXPECT_TRUE(evaluate(c.expression, c.result))
            << "results:\n"
            << results->toPlainText().toStdString()
            << "\nexpression line: " << editor->toPlainText().toStdString();
        EXPECT_TRUE(results->toPlainText().contains(c.expression));
    }
}

TEST_F(Calculator, MenusByTheirTexts) {
    // A nested menu: the angle unit changes what sin(90) is.
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect("Calculator.Menus", "Settings.Angle Unit.Degree"));
    EXPECT_TRUE(evaluate("sin(90)", "1")) << results->toPlainText().toStdString();
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect("Calculator.Menus", "Settings.Angle Unit.Radian"));
    EXPECT_TRUE(evaluate("sin(0)+cos(0)", "1"));

    ASSERT_FALSE(results->toPlainText().isEmpty());
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect("Calculator.Menus", "Edit.Clear History"));
    EXPECT_TRUE(
        Vel_Toolkit::waitFor([] { return results->toPlainText().trimmed().isEmpty(); }, 5000))
        << results->toPlainText().toStdString();
}

// "&Load..." is written without its dots; its file dialog is closed with its own button.
TEST_F(Calculator, AnItemEndingInDotsOpensItsDialog) {
    ASSERT_TRUE(Vel_Toolkit::menuBarSelect("Calculator.Menus", "Session.Load"));
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(Vel_Toolkit::waitFor(
        [&] { return (dialog = vel_visibleWidget<QFileDialog>()) != nullptr; }, 5000));
    dialog->setObjectName("LoadSession");
    EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("LoadSession.'Cancel'"))
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_TRUE(Vel_Toolkit::waitFor([&] { return !vel_visibleWidget<QFileDialog>(); }, 5000));
}

// What the injection gives a program that publishes nothing: the script runs as the task named
// under "AutomationTaskName", and the programs the program starts are not injected.
TEST(Injection, TheTaskIsNamedAndChildrenAreLeftAlone) {
    Mv_ConnectionToModel<Mvt_SimpleValue<QString>> connection;
    connection.SetConnectionName("AutomationTaskName");
    connection.connect(Mv_ConnectionEnvironment::blankEnvironment());
    QString published;
    ASSERT_TRUE(connection.isConnectedToModel());
    connection.SendMessageToModel(Mvt_SimpleValue<QString>::MsgGet(&published), false);
    EXPECT_EQ(published, "VelAutomation");
    TaskSchedulerTask* task = TaskScheduler::instance()->currentTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->getName(), "VelAutomation");

    EXPECT_FALSE(qEnvironmentVariable("LD_PRELOAD").contains("VelInject"));
    QProcess child;
    child.start("/bin/sh", {"-c", "printf '%s' \"$LD_PRELOAD\""});
    ASSERT_TRUE(Vel_Toolkit::waitFor([&] { return child.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(QString::fromLocal8Bit(child.readAllStandardOutput()).contains("VelInject"));
}

} // namespace
