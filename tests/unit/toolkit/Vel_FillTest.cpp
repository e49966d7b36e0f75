// fill on the recording backend: the click, Ctrl+A, then the text as one burst of records with
// no event round inside it, and the check of what the field shows.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_Fill.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

using Vel_Platform::INPUT;

const unsigned short VK_SHIFT = 0x10;
const unsigned short VK_CONTROL = 0x11;
const unsigned short VK_DELETE = 0x2E;

std::vector<INPUT> unicodeTap(unsigned short unit) {
    return {vel_unicodeRecord(unit, false), vel_unicodeRecord(unit, true)};
}

class Fill : public testing::Test {
protected:
    void SetUp() override {
        QCursor::setPos(0, 0);
        window = std::make_unique<QWidget>();
        window->setObjectName("Window");
        auto* layout = new QVBoxLayout(window.get());
        field = new QLineEdit;
        field->setObjectName("Field");
        notes = new QPlainTextEdit;
        notes->setObjectName("Notes");
        layout->addWidget(field);
        layout->addWidget(notes);
        window->setGeometry(100, 100, 300, 200);
        window->show();
        window->activateWindow();
    }

    // The application's part, which the recording backend does not play: once `count` key
    // records have come after the click, `shown` is set as what the field shows. The event
    // rounds between the first and the last of them are counted.
    void showAfterKeys(QWidget* target, size_t count, const QString& shown) {
        session.backend().setObserver([=](const INPUT& record, bool accepted) {
            if (!accepted)
                return;
            if (record.type == Vel_Platform::VEL_INPUT_MOUSE) {
                if (record.mi.dwFlags & Vel_Platform::VEL_MOUSEEVENTF_ABSOLUTE)
                    QCursor::setPos(vel_logicalOfDevicePixel(vel_pixelOfMove(record)));
                // A press gives the widget under it the focus, as Qt does for a click.
                if ((record.mi.dwFlags & Vel_Platform::VEL_MOUSEEVENTF_LEFTDOWN) && clicksFocus)
                    if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
                        under->setFocus(Qt::MouseFocusReason);
                return;
            }
            if (++keys_ == kSelectAllRecords + 1)
                roundsAtBurst_ = rounds.count();
            if (keys_ == count) {
                roundsInBurst = rounds.count() - roundsAtBurst_;
                target->setProperty(target == field ? "text" : "plainText", shown);
            }
        });
    }

    std::vector<INPUT> keyRecords() const {
        std::vector<INPUT> keys;
        for (const INPUT& record : session.records())
            if (record.type == Vel_Platform::VEL_INPUT_KEYBOARD)
                keys.push_back(record);
        return keys;
    }

    static constexpr size_t kSelectAllRecords = 4;
    const std::vector<INPUT> selectAll =
        vel_join({{vel_down(VK_CONTROL)}, vel_tap('A'), {vel_up(VK_CONTROL)}});

    Vel_RecordingSession session;
    Vel_EventRoundCounter rounds;
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QPlainTextEdit* notes = nullptr;
    int roundsInBurst = -1;
    bool clicksFocus = true;

private:
    size_t keys_ = 0;
    int roundsAtBurst_ = 0;
};

TEST_F(Fill, TypesTheTextAsOneBurstAfterSelectingAll) {
    const QString text = QString::fromUtf8("aZ!\xc3\xa9");
    const std::vector<INPUT> burst =
        vel_join({vel_tap('A'),
                  {vel_down(VK_SHIFT), vel_down('Z'), vel_up('Z'), vel_up(VK_SHIFT)},
                  {vel_down(VK_SHIFT), vel_down('1'), vel_up('1'), vel_up(VK_SHIFT)},
                  unicodeTap(0xE9)});
    showAfterKeys(field, kSelectAllRecords + burst.size(), text);
    EXPECT_TRUE(Vel_Toolkit::fill("Window.Field", text))
        << Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_EQ(keyRecords(), vel_join({selectAll, burst}));
    EXPECT_EQ(roundsInBurst, 0) << "no event round between the records of the burst";
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().isEmpty());
}

TEST_F(Fill, EmptiesAFieldWithDeleteAndReadsPlainText) {
    notes->setPlainText("old");
    showAfterKeys(notes, kSelectAllRecords + 2, QString());
    EXPECT_TRUE(Vel_Toolkit::fill("Window.Notes", QString()));
    EXPECT_EQ(keyRecords(), vel_join({selectAll, vel_tap(VK_DELETE)}));
}

TEST_F(Fill, TypesNothingWhenTheClickLeftTheFocusElsewhere) {
    clicksFocus = false;
    field->setFocus();
    showAfterKeys(notes, kSelectAllRecords + 1, "x");
    EXPECT_FALSE(Vel_Toolkit::fill("Window.Notes", "x"));
    EXPECT_TRUE(keyRecords().empty()) << "not even the select-all";
    const std::string reason = Vel_Toolkit::lastFailureReason().toStdString();
    EXPECT_NE(reason.find("no key sent: the click did not give QPlainTextEdit \"Notes\" the "
                          "keyboard focus; it is on QLineEdit \"Field\""),
              std::string::npos)
        << reason;
}

TEST_F(Fill, FailsWhenTheFieldShowsSomethingElse) {
    showAfterKeys(field, kSelectAllRecords + 4, "a");
    EXPECT_FALSE(Vel_Toolkit::Detail::fillWithin("Window.Field", "ab", 50));
    EXPECT_EQ(Vel_Toolkit::lastFailureReason(),
              "fill(\"Window.Field\"): the field shows \"a\" after 50 ms, not \"ab\"");
}

TEST_F(Fill, ARefusedRecordEndsTheBurst) {
    session.backend().refuseRecord(3 + kSelectAllRecords + 3); // the click, Ctrl+A, a, then b
    EXPECT_FALSE(Vel_Toolkit::Detail::fillWithin("Window.Field", "ab", 50));
    EXPECT_EQ(keyRecords(), vel_join({selectAll, vel_tap('A')}));
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().contains(
        "fill(\"Window.Field\"): the input service refused key record 3 of 4"))
        << Vel_Toolkit::lastFailureReason().toStdString();
}

TEST_F(Fill, ANameThatFindsNothingSendsNoKey) {
    EXPECT_FALSE(Vel_Toolkit::fill("Window.Nothing", "ab"));
    EXPECT_TRUE(keyRecords().empty());
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().startsWith("fill(\"Window.Nothing\"): "))
        << Vel_Toolkit::lastFailureReason().toStdString();
}

} // namespace
