// fill and keySequence in the sample application's automation task, against a real X server:
// what the fields show and which actions fired.
#include "Vel_SampleAppTest.h"

#include "Vel_FailureReason.h"
#include "Vel_Fill.h"
#include "Vel_KeySequence.h"
#include "Vel_SampleMainWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

namespace {

class FillE2e : public Vel_SampleAppTest {};

TEST_F(FillE2e, ReplacesTheWholeTextOfEachKindOfField) {
    const QString text = QString::fromUtf8("Füllt über €uro 中文 — ÅÉÎ! {}[]|~");
    window->nameEdit()->setText("old text");
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::fill("MainWindow.NameEdit", text))
            << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_TRUE(Vel_Toolkit::fill("MainWindow.NotesEdit", "notes\nin two lines"))
            << Vel_Toolkit::lastFailureReason().toStdString();
    });
    // fill returned once the fields showed the text: no wait is needed here.
    EXPECT_EQ(window->nameEdit()->text().toStdString(), text.toStdString());
    EXPECT_EQ(window->notesEdit()->toPlainText().toStdString(), "notes\nin two lines");
    inAutomationTask([&] { EXPECT_TRUE(Vel_Toolkit::fill("MainWindow.NameEdit", QString())); });
    EXPECT_TRUE(window->nameEdit()->text().isEmpty());
}

TEST_F(FillE2e, KeySequencesWithNamedKeysReachTheirActions) {
    window->nameEdit()->setFocus();
    ASSERT_TRUE(vel_waitUntil([this] { return window->nameEdit()->hasFocus(); }));
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::keySequence("Ctrl+Shift+S"));
        EXPECT_TRUE(Vel_Toolkit::keySequence("Return"));
        EXPECT_FALSE(Vel_Toolkit::keySequence("Ctrl+Nope"));
    });
    vel_waitUntil([&] { return window->events().size() >= 2; }, 2000);
    EXPECT_EQ(window->events(), (QStringList{"triggered:SaveAs", "clicked:OkButton"}));
}

} // namespace
