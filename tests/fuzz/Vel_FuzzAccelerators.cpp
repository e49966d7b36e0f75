// Fuzz target: accelerator texts through keyAccel on the recording backend. The modifiers of
// the markers must be pressed first and released last, in the order Shift, Control, Alt; what
// lies between must type the text without its markers; nothing may stay down. After a refused
// record only the modifiers it pressed go up again.
#include "Vel_FuzzKeyboardModel.h"
#include "Vel_FuzzSupport.h"

#include "Vel_Accelerators.h"

#include <vector>

namespace {

struct Marker {
    const char* text;
    unsigned short key;
};
const Marker kMarkers[] = {{"Shift+", 0x10}, {"Ctrl+", 0x11}, {"Alt+", 0x12}};

struct Expected {
    QString rest;
    std::vector<unsigned short> modifiers;
};

Expected expectedFor(const QString& accelerator) {
    Expected expected{accelerator, {}};
    for (const Marker& marker : kMarkers) {
        const QString text = QString::fromLatin1(marker.text);
        if (accelerator.contains(text)) {
            expected.rest.remove(text);
            expected.modifiers.push_back(marker.key);
        }
    }
    return expected;
}

bool isKey(const Vel_Platform::INPUT& record, unsigned short key, bool up) {
    return record.type == Vel_Platform::VEL_INPUT_KEYBOARD && record.ki.wVk == key &&
           record.ki.dwFlags == (up ? 2u : 0u);
}

void checkAccepted(const QString& accelerator) {
    const Expected expected = expectedFor(accelerator);
    const std::vector<Vel_Platform::INPUT> records = vel_fuzzBackend().records();
    const std::size_t count = expected.modifiers.size();
    VEL_FUZZ_CHECK(records.size() >= 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        VEL_FUZZ_CHECK(isKey(records[i], expected.modifiers[i], false));
        VEL_FUZZ_CHECK(isKey(records[records.size() - count + i], expected.modifiers[i], true));
    }
    const std::vector<Vel_Platform::INPUT> typed(records.begin() + static_cast<long>(count),
                                                 records.end() - static_cast<long>(count));
    Vel_FuzzKeyboardModel keyboard;
    VEL_FUZZ_CHECK(keyboard.playAll(typed));
    VEL_FUZZ_CHECK(keyboard.text() == expected.rest);
    VEL_FUZZ_CHECK(keyboard.allUp());
}

// After a refused record only the modifiers go up again, each at most once, and every modifier
// whose key-down went out before the refusal goes up (before the refusal or after it): nothing
// else is sent. (A key of the typed
// text whose key-up was refused may stay down: that is the keyboard device's failure path.)
Vel_Platform::INPUT refusedRecord;

void noteRefused(const Vel_Platform::INPUT& record, bool accepted) {
    if (!accepted)
        refusedRecord = record;
}

void checkRefused(const QString& accelerator, int refuseAt) {
    const Expected expected = expectedFor(accelerator);
    const std::vector<Vel_Platform::INPUT> records = vel_fuzzBackend().records();
    const std::size_t before = static_cast<std::size_t>(refuseAt - 1);
    VEL_FUZZ_CHECK(records.size() >= before);
    std::vector<unsigned short> released;
    for (std::size_t i = before; i < records.size(); ++i) {
        bool modifierUp = false;
        for (const unsigned short key : expected.modifiers)
            modifierUp = modifierUp || isKey(records[i], key, true);
        VEL_FUZZ_CHECK(modifierUp);
        for (const unsigned short key : released)
            VEL_FUZZ_CHECK(records[i].ki.wVk != key);
        released.push_back(records[i].ki.wVk);
    }
    // The modifiers go down first, in order: the i-th went out when it came before the refusal,
    // and then comes up, before the refusal (the refused record was a later modifier's release)
    // or after it, unless the refused record was this very release.
    for (std::size_t i = 0; i < expected.modifiers.size() && i < before; ++i) {
        VEL_FUZZ_CHECK(isKey(records[i], expected.modifiers[i], false));
        bool up = isKey(refusedRecord, expected.modifiers[i], true);
        for (std::size_t j = i + 1; j < records.size(); ++j)
            up = up || isKey(records[j], expected.modifiers[i], true);
        VEL_FUZZ_CHECK(up);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vel_fuzzSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // Byte 0: the record to refuse (0: none) in its upper bits, UTF-16 text when odd.
    const int refuseAt = data[0] >> 2;
    const QString accelerator = (data[0] & 1)
                                    ? vel_fuzzUtf16(data, size, 1)
                                    : QString::fromUtf8(reinterpret_cast<const char*>(data) + 1,
                                                        static_cast<int>(size - 1));
    vel_fuzzReset();
    vel_fuzzBackend().refuseRecord(refuseAt);
    refusedRecord = Vel_Platform::INPUT{};
    vel_fuzzBackend().setObserver(noteRefused);
    const bool result = Vel_Toolkit::keyAccel(accelerator);
    const int offered = vel_fuzzBackend().offeredCount();
    if (refuseAt == 0 || refuseAt > offered) {
        VEL_FUZZ_CHECK(result);
        VEL_FUZZ_CHECK(vel_fuzzReports() == 0);
        checkAccepted(accelerator);
    } else {
        VEL_FUZZ_CHECK(!result);
        VEL_FUZZ_CHECK(offered >= refuseAt);
        VEL_FUZZ_CHECK(vel_fuzzReports() <= 1);
        checkRefused(accelerator, refuseAt);
    }
    return 0;
}
