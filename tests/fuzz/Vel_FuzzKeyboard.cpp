// Fuzz target: key codes and texts through the keyboard device on the recording backend. What
// it sends, played on a model US keyboard, must give back the text exactly and leave no key
// down; a refused record must end the sequence.
#include "Vel_FuzzKeyboardModel.h"
#include "Vel_FuzzSupport.h"

#include "Vel_KeyboardDevice.h"

#include <cstring>

namespace {

// Input layout: byte 0 = options, byte 1 = what to do, the rest = text or key codes.
struct Options {
    bool keypad;
    bool withCallback;
    int refuseAt; // 0: refuse nothing
};

Options optionsFrom(std::uint8_t byte) {
    return {(byte & 1) != 0, (byte & 2) != 0, byte >> 3};
}

void checkRefusal(int refuseAt, bool result) {
    const int offered = vel_fuzzBackend().offeredCount();
    if (refuseAt == 0 || refuseAt > offered) {
        VEL_FUZZ_CHECK(result);
        VEL_FUZZ_CHECK(vel_fuzzReports() == 0);
        return;
    }
    VEL_FUZZ_CHECK(!result);
    VEL_FUZZ_CHECK(offered == refuseAt); // nothing follows the refused record
    VEL_FUZZ_CHECK(vel_fuzzReports() <= 1);
}

void typeText(const Options& options, const QString& text) {
    int callbacks = 0;
    boost::function<void()> callback;
    if (options.withCallback)
        callback = [&callbacks] { ++callbacks; };
    const bool result = Vel_KeyboardDevice::keyboard().type(text, options.keypad, callback);
    checkRefusal(options.refuseAt, result);

    Vel_FuzzKeyboardModel keyboard;
    VEL_FUZZ_CHECK(keyboard.playAll(vel_fuzzBackend().records()));
    if (!result)
        return;
    VEL_FUZZ_CHECK(keyboard.text() == text);
    VEL_FUZZ_CHECK(keyboard.allUp());
    VEL_FUZZ_CHECK(!options.withCallback || callbacks == text.size());
}

// Pairs of 32-bit key codes, the low bit of the first byte telling press or release.
void pressAndRelease(const Options& options, const std::uint8_t* data, std::size_t size) {
    Vel_KeyboardDevice& device = Vel_KeyboardDevice::keyboard();
    bool result = true;
    for (std::size_t i = 0; i + 4 <= size && result; i += 4) {
        std::uint32_t code;
        std::memcpy(&code, data + i, 4);
        const bool press = code & 1;
        // Within Qt::Key's range: the characters, and the special keys from 0x01000000 on.
        code = (code & 0x00FFFFFEu) | (data[i + 3] & 0x80 ? 0x01000000u : 0u);
        const Qt::Key key = static_cast<Qt::Key>(code);
        result = press ? device.press(key, options.keypad, false)
                       : device.release(key, options.keypad, false);
    }
    checkRefusal(options.refuseAt, result);
    // Whatever the codes, every record is one a correct device sends (a release may come without
    // its press here, so only the records' form is checked).
    for (const Vel_Platform::INPUT& record : vel_fuzzBackend().records()) {
        VEL_FUZZ_CHECK(record.type == Vel_Platform::VEL_INPUT_KEYBOARD);
        const unsigned flags = record.ki.dwFlags;
        VEL_FUZZ_CHECK(flags == 0 || flags == 1 || flags == 2 || flags == 3 || flags == 4 ||
                       flags == 6);
        VEL_FUZZ_CHECK(!(flags & 1) || record.ki.wVk == 0x0D);
        VEL_FUZZ_CHECK((flags & 4) ? record.ki.wVk == 0 : record.ki.wScan == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vel_fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const Options options = optionsFrom(data[0]);
    vel_fuzzReset();
    vel_fuzzBackend().refuseRecord(options.refuseAt);
    switch (data[1] % 3) {
    case 0:
        typeText(options, QString::fromUtf8(reinterpret_cast<const char*>(data) + 2,
                                            static_cast<int>(size - 2)));
        break;
    case 1:
        typeText(options, vel_fuzzUtf16(data, size, 2));
        break;
    default:
        pressAndRelease(options, data + 2, size - 2);
        break;
    }
    return 0;
}
