// keySequence on the recording backend: named keys after their modifiers, combinations one after
// another, and unknown names refused before anything is sent.
#include "Vel_ToolkitTestSupport.h"

#include "Vel_FailureReason.h"
#include "Vel_KeySequence.h"

#include <gtest/gtest.h>

namespace {

using Vel_Platform::INPUT;

const unsigned short VK_RETURN = 0x0D;
const unsigned short VK_SHIFT = 0x10;
const unsigned short VK_CONTROL = 0x11;
const unsigned short VK_MENU = 0x12;
const unsigned short VK_F5 = 0x74;

std::vector<INPUT> around(std::vector<unsigned short> modifiers, unsigned short key) {
    std::vector<INPUT> records;
    records.reserve(2 * modifiers.size() + 2);
    for (unsigned short modifier : modifiers)
        records.push_back(vel_down(modifier));
    records.push_back(vel_down(key));
    records.push_back(vel_up(key));
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        records.push_back(vel_up(*it));
    return records;
}

TEST(KeySequence, NamedKeysFollowTheirModifiers) {
    const struct {
        const char* sequence;
        std::vector<INPUT> records;
    } cases[] = {
        {"Alt+Return", around({VK_MENU}, VK_RETURN)},
        {"Ctrl+Shift+F5", around({VK_SHIFT, VK_CONTROL}, VK_F5)},
        {"Ctrl+K, Ctrl+C", vel_join({around({VK_CONTROL}, 'K'), around({VK_CONTROL}, 'C')})},
        {"F5", around({}, VK_F5)},
    };
    for (const auto& c : cases) {
        Vel_RecordingSession session;
        Vel_YieldCounter yields;
        EXPECT_TRUE(Vel_Toolkit::keySequence(c.sequence)) << c.sequence;
        EXPECT_EQ(session.records(), c.records) << c.sequence;
        EXPECT_GE(yields.count(), 101u) << "a settle after each combination";
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().isEmpty());
    }
}

TEST(KeySequence, AnUnknownKeySendsNothing) {
    for (const char* sequence : {"Ctrl+Nope", "Ctrl+K, Nope", "Hyper+A", ""}) {
        Vel_RecordingSession session;
        EXPECT_FALSE(Vel_Toolkit::keySequence(sequence)) << sequence;
        EXPECT_TRUE(session.records().empty()) << sequence;
        EXPECT_TRUE(Vel_Toolkit::lastFailureReason().startsWith(
            QString("keySequence(\"%1\"): ").arg(sequence)))
            << Vel_Toolkit::lastFailureReason().toStdString();
    }
}

TEST(KeySequence, ARefusedKeyStopsTheSequence) {
    Vel_RecordingSession session;
    session.backend().refuseRecord(2); // Return, after Alt went down
    EXPECT_FALSE(Vel_Toolkit::keySequence("Alt+Return"));
    EXPECT_EQ(session.records(), (std::vector<INPUT>{vel_down(VK_MENU)}));
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().startsWith("keySequence(\"Alt+Return\"): "));
}

} // namespace
