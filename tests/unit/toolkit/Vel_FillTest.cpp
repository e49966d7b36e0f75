// fill on the recording backend: the click, Ctrl+A, then the text as one burst of records with
// no event round inside it, and the check of what the field shows.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_Fill.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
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
        actAfterKeys(count,
                     [=] { target->setProperty(target == field ? "text" : "plainText", shown); });
    }

    // As showAfterKeys, with `act` as what the application does with the keys.
    void actAfterKeys(size_t count, const std::function<void()>& act) {
        keys_ = 0;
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
                act();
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

// Editors that show more than what was typed, or show it in a form of their own: what was typed
// is compared with the editor's own reading (a spin box's text without prefix and suffix, or its
// value; a date edit's text; a combo box's current text), and a mismatch names both.
TEST_F(Fill, EditorsAreReadAsTheyReadWhatWasTyped) {
    auto* rate = new QSpinBox;
    rate->setObjectName("Rate");
    rate->setSuffix(" KiB/s");
    rate->setRange(0, 100000);
    auto* price = new QDoubleSpinBox;
    price->setObjectName("Price");
    price->setPrefix("$ ");
    price->setDecimals(2);
    price->setRange(0, 10000);
    auto* day = new QDateEdit;
    day->setObjectName("Day");
    day->setDisplayFormat("yyyy-MM-dd");
    auto* mode = new QComboBox;
    mode->setObjectName("Mode");
    mode->setEditable(true);
    for (QWidget* editor : std::initializer_list<QWidget*>{rate, price, day, mode}) {
        window->layout()->addWidget(editor);
        editor->show();
    }
    window->adjustSize();
    const struct {
        const char* name;
        const char* typed;
        std::function<void()> application; // what the editor makes of the keys
        const char* reason;                // empty: the fill succeeds
    } cases[] = {
        {"Window.Rate", "50", [&] { rate->setValue(50); }, ""},
        {"Window.Price", "12.5", [&] { price->setValue(12.5); }, ""},
        {"Window.Price", "12.50", [&] { price->setValue(12.5); }, ""},
        {"Window.Day", "2024-01-02", [&] { day->setDate(QDate(2024, 1, 2)); }, ""},
        {"Window.Mode", "slow", [&] { mode->setEditText("slow"); }, ""},
        {"Window.Rate", "50", [&] { rate->setValue(5); },
         "fill(\"Window.Rate\"): the field reads \"5\" (it shows \"5 KiB/s\") after 50 ms, not "
         "the typed \"50\""},
        // Decimals the editor cannot hold are not what was typed.
        {"Window.Price", "12.555", [&] { price->setValue(12.55); },
         "fill(\"Window.Price\"): the field reads \"12.55\" (it shows \"$ 12.55\") after 50 ms, "
         "not the typed \"12.555\""},
        {"Window.Mode", "slow", [&] { mode->setEditText("slo"); },
         "fill(\"Window.Mode\"): the field shows \"slo\" after 50 ms, not \"slow\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.typed);
        rate->setValue(0);
        price->setValue(0);
        day->setDate(QDate(2000, 1, 1));
        mode->setEditText(QString());
        session.clear();
        QCursor::setPos(0, 0);
        // Digits, '.', '-' and lower-case letters are one key each, pressed and released.
        actAfterKeys(kSelectAllRecords + 2 * std::strlen(c.typed), c.application);
        const bool filled = Vel_Toolkit::Detail::fillWithin(c.name, c.typed, 50);
        EXPECT_EQ(filled, *c.reason == '\0') << Vel_Toolkit::lastFailureReason().toStdString();
        EXPECT_EQ(Vel_Toolkit::lastFailureReason().toStdString(), c.reason);
    }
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
