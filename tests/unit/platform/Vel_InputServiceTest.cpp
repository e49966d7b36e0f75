// The input service: record checks, partial acceptance, and refusal without any display.
#include <Vel_InputBackend.h>
#include <Vel_KeyboardDevice.h>
#include <Vel_X11Backend.h>

#include <Vel_RecordingSession.h>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>

namespace {

using Vel_Platform::INPUT;

TEST(InputService, AcceptsRecordsUntilTheFirstRefusal) {
    Vel_RecordingSession session;
    INPUT records[3] = {vel_keyRecord('A', 0), vel_keyRecord('A', 2), vel_keyRecord('B', 0)};
    // Refusal goes by position, counted from 1: the first record is taken, the second refused, and
    // the third not recorded although nothing refuses it. The result is therefore 1 and not 2.
    session.backend().refuseRecord(2);
    EXPECT_EQ(Vel_Platform::SendInput(3, records, sizeof(INPUT)), 1u);
    EXPECT_EQ(session.records().size(), 1u);
    EXPECT_EQ(Vel_Platform::SendInput(1, records, 12), 0u) << "a wrong record size is refused";
    EXPECT_EQ(Vel_Platform::SendInput(1, nullptr, sizeof(INPUT)), 0u);
    // Screen sizes come from the backend in use, here the recording one.
    EXPECT_EQ(Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CXSCREEN), 1920);
    EXPECT_EQ(Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CYSCREEN), 1080);
}

TEST(InputService, WithoutDisplayOrBackendEverythingIsRefusedAndReported) {
    Vel_RecordingSession session; // for the assertion recorder
    const char* display = std::getenv("DISPLAY");
    // Copied, because the pointer from getenv() may no longer be valid once the variable is
    // changed.
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    // With neither a backend nor a display to open one on, every call below fails with 0 or false.
    Vel_Platform::setInputBackend(nullptr);
    INPUT record = vel_keyRecord('A', 0);
    EXPECT_EQ(Vel_Platform::SendInput(1, &record, sizeof(INPUT)), 0u);
    EXPECT_EQ(Vel_Platform::GetSystemMetrics(Vel_Platform::VEL_SM_CXSCREEN), 0);
    EXPECT_FALSE(Vel_KeyboardDevice::keyboard().press(Qt::Key_A, false, false));
    // Three calls were refused, yet only one report is expected.
    EXPECT_EQ(session.reports().size(), 1u);
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
}

TEST(X11Mapping, VirtualKeysMapToUsKeymapKeysyms) {
    using B = Vel_Platform::Vel_X11Backend;
    // Letters map to the lower-case keysym, since the key is meant and Shift is a key of its own.
    EXPECT_EQ(B::keysymForVirtualKey('A', false), static_cast<unsigned long>(XK_a));
    EXPECT_EQ(B::keysymForVirtualKey('7', false), static_cast<unsigned long>(XK_7));
    EXPECT_EQ(B::keysymForVirtualKey(0x0D, false), static_cast<unsigned long>(XK_Return));
    // The second argument tells apart keys that share a code: 0x0D is Return without it and the
    // keypad's Enter with it.
    EXPECT_EQ(B::keysymForVirtualKey(0x0D, true), static_cast<unsigned long>(XK_KP_Enter));
    EXPECT_EQ(B::keysymForVirtualKey(0x65, false), static_cast<unsigned long>(XK_KP_5));
    EXPECT_EQ(B::keysymForVirtualKey(0x87, false), static_cast<unsigned long>(XK_F24));
    EXPECT_EQ(B::keysymForVirtualKey(0xBA, false), static_cast<unsigned long>(XK_semicolon));
    EXPECT_EQ(B::keysymForVirtualKey(0xDE, false), static_cast<unsigned long>(XK_apostrophe));
    EXPECT_EQ(B::keysymForVirtualKey(0x12, false), static_cast<unsigned long>(XK_Alt_L));
    // Zero stands for a code without a keysym.
    EXPECT_EQ(B::keysymForVirtualKey(0xFF, false), 0ul);
    EXPECT_EQ(B::keysymForCodeUnit('a'), static_cast<unsigned long>(XK_a));
    // Latin-1 characters are their own keysym. Others get 0x01000000 added to the code, so 0x20AC
    // becomes 0x010020AC.
    EXPECT_EQ(B::keysymForCodeUnit(0xFC), static_cast<unsigned long>(XK_udiaeresis));
    EXPECT_EQ(B::keysymForCodeUnit(0x20AC), 0x010020ACul);
    EXPECT_EQ(B::keysymForCodeUnit('\t'), 0x01000009ul);
    // A newline has no keysym of its own that types it: it is the key that does.
    EXPECT_EQ(B::keysymForCodeUnit('\n'), static_cast<unsigned long>(XK_Return));
    EXPECT_EQ(B::keysymForCodeUnit('\r'), static_cast<unsigned long>(XK_Return));
}

} // namespace
