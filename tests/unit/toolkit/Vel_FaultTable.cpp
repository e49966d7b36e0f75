// The shared check of the fault-injection tables.
#include "Vel_FaultTable.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using Vel_Platform::INPUT;

std::atomic<int> faultsInjected{0};

const Vel_AssertReport kKeyReport{
    "0 && \"vel_keyboarddevice::sendKeyboardInput - Failed to send key input!\"",
    "Vel_KeyboardDevice", 220};
const Vel_AssertReport kPressReport{"0 && \"Vel_MouseDevice::press - Failed to send mouse input!\"",
                                    "Vel_MouseDevice", 80};
const Vel_AssertReport kReleaseReport{
    "0 && \"Vel_MouseDevice::release - Failed to send mouse input!\"", "Vel_MouseDevice", 168};
const Vel_AssertReport kMoveReport{"0 && \"Vel_MouseDevice::move - Failed to send mouse input!\"",
                                   "Vel_MouseDevice", 249};

constexpr unsigned kUnicodeFlag = 4;
constexpr unsigned kButtonDownFlags = 0x0002 | 0x0020 | 0x0008;
constexpr unsigned kButtonUpFlags = 0x0004 | 0x0040 | 0x0010;
constexpr unsigned kAbsoluteMove = 0xC001;

// Where the records go on after the refused k-th one (1-based): the first record of the next
// step, as an index into the full sequence.
size_t resumesAt(const Vel_FaultCase& faultCase, size_t k) {
    size_t end = 0;
    for (size_t size : faultCase.steps) {
        end += size;
        if (k <= end)
            return end;
    }
    ADD_FAILURE() << "the steps of " << faultCase.name << " do not cover record " << k;
    return k;
}

// The releases that still go out after the refused k-th record of an accelerator: those of the
// modifiers that went down, and after a refused release the releases that follow it (one
// modifier left down would change every later event).
std::vector<INPUT> modifierReleasesAfter(const Vel_FaultCase& faultCase,
                                         const std::vector<INPUT>& full, size_t k) {
    const size_t releasesStart = full.size() - faultCase.modifiers;
    if (k > releasesStart)
        return std::vector<INPUT>(full.begin() + static_cast<long>(k), full.end());
    const size_t down = std::min(k - 1, faultCase.modifiers);
    return std::vector<INPUT>(full.begin() + static_cast<long>(releasesStart),
                              full.begin() + static_cast<long>(releasesStart + down));
}

std::vector<INPUT> expectedAccepted(const Vel_FaultCase& faultCase, const std::vector<INPUT>& full,
                                    size_t k) {
    std::vector<INPUT> accepted(full.begin(), full.begin() + static_cast<long>(k - 1));
    if (faultCase.after == Vel_AfterRefusal::StopsThenReleasesModifiers) {
        const std::vector<INPUT> releases = modifierReleasesAfter(faultCase, full, k);
        accepted.insert(accepted.end(), releases.begin(), releases.end());
    }
    if (faultCase.after == Vel_AfterRefusal::GoesOnWithTheNextStep)
        accepted.insert(accepted.end(), full.begin() + static_cast<long>(resumesAt(faultCase, k)),
                        full.end());
    if (faultCase.after == Vel_AfterRefusal::StopsWalkThenMoves && k < full.size())
        accepted.push_back(full.back());
    return accepted;
}

int expectedOffered(const Vel_FaultCase& faultCase, const std::vector<INPUT>& full, size_t k) {
    switch (faultCase.after) {
    case Vel_AfterRefusal::Stops:
        return static_cast<int>(k);
    case Vel_AfterRefusal::StopsWalkThenMoves:
        return static_cast<int>(k < full.size() ? k + 1 : k);
    case Vel_AfterRefusal::StopsThenClosesPopups: // checked on its own
        return static_cast<int>(k);
    case Vel_AfterRefusal::StopsThenReleasesModifiers:
        return static_cast<int>(k + modifierReleasesAfter(faultCase, full, k).size());
    case Vel_AfterRefusal::GoesOnWithTheNextStep:
        break;
    }
    return static_cast<int>(full.size() - (resumesAt(faultCase, k) - k));
}

bool expectedResult(const Vel_FaultCase& faultCase, size_t k) {
    if (faultCase.after == Vel_AfterRefusal::StopsWalkThenMoves && k == faultCase.records)
        return false;
    return faultCase.resultWhenRefused;
}

struct PrintFigures {
    ~PrintFigures() {
        if (faultsInjected.load() > 0)
            std::printf("fault injection: %d faults injected\n", faultsInjected.load());
    }
} printFigures;

// One run of the operation with its k-th record refused; its result.
bool runRefusing(Vel_RecordingSession& session, const Vel_FaultCase& faultCase, size_t k,
                 const std::function<void()>& beforeEachRun) {
    if (beforeEachRun)
        beforeEachRun();
    session.clear();
    session.backend().refuseRecord(static_cast<int>(k));
    const bool result = faultCase.run();
    faultsInjected.fetch_add(1);
    return result;
}

// Escape pressed and released, tap after tap.
bool onlyEscapeTaps(const std::vector<INPUT>& records) {
    for (size_t i = 0; i < records.size(); ++i) {
        const bool up = (records[i].ki.dwFlags & 2u) != 0;
        if (records[i].type != Vel_Platform::VEL_INPUT_KEYBOARD || records[i].ki.wVk != 0x1B ||
            up != (i % 2 == 1))
            return false;
    }
    return records.size() % 2 == 0;
}

void checkRefusalsClosingPopups(Vel_RecordingSession& session, const Vel_FaultCase& faultCase,
                                const std::vector<INPUT>& full,
                                const std::function<void()>& beforeEachRun) {
    for (size_t k = 1; k <= full.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "record " << k << " of " << full.size() << " refused ("
                                        << full[k - 1] << ")");
        const bool result = runRefusing(session, faultCase, k, beforeEachRun);

        EXPECT_EQ(result, faultCase.resultWhenRefused);
        const std::vector<INPUT> accepted = session.records();
        ASSERT_GE(accepted.size(), k - 1);
        EXPECT_EQ(std::vector<INPUT>(accepted.begin(), accepted.begin() + static_cast<long>(k - 1)),
                  std::vector<INPUT>(full.begin(), full.begin() + static_cast<long>(k - 1)));
        const std::vector<INPUT> after(accepted.begin() + static_cast<long>(k - 1), accepted.end());
        // After a refused Escape-down the next taps are the next attempts.
        EXPECT_TRUE(onlyEscapeTaps(after))
            << "after the refusal: " << testing::PrintToString(after);
        EXPECT_EQ(session.backend().offeredCount(), static_cast<int>(accepted.size() + 1));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a popup was left open";
        EXPECT_EQ(session.reports(), vel_reportsForRefused(full[k - 1]));
    }
}

} // namespace

std::vector<Vel_AssertReport> vel_reportsForRefused(const INPUT& record) {
    if (record.type == Vel_Platform::VEL_INPUT_KEYBOARD) {
        if (record.ki.dwFlags & kUnicodeFlag)
            return {};
        return {kKeyReport};
    }
    if (record.mi.dwFlags == kAbsoluteMove)
        return {kMoveReport};
    if (record.mi.dwFlags & kButtonDownFlags)
        return {kPressReport};
    if (record.mi.dwFlags & kButtonUpFlags)
        return {kReleaseReport};
    ADD_FAILURE() << "no report known for " << record;
    return {};
}

void vel_checkEveryRefusal(Vel_RecordingSession& session, const Vel_FaultCase& faultCase,
                           const std::function<void()>& beforeEachRun) {
    if (beforeEachRun)
        beforeEachRun();
    session.clear();
    ASSERT_TRUE(faultCase.run()) << "with nothing refused";
    const std::vector<INPUT> full = session.records();
    ASSERT_EQ(full.size(), faultCase.records) << "the sequence itself changed";
    ASSERT_TRUE(session.reports().empty());

    if (faultCase.after == Vel_AfterRefusal::StopsThenClosesPopups) {
        checkRefusalsClosingPopups(session, faultCase, full, beforeEachRun);
        return;
    }
    for (size_t k = 1; k <= full.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "record " << k << " of " << full.size() << " refused ("
                                        << full[k - 1] << ")");
        const bool result = runRefusing(session, faultCase, k, beforeEachRun);

        EXPECT_EQ(result, expectedResult(faultCase, k));
        EXPECT_EQ(session.backend().offeredCount(), expectedOffered(faultCase, full, k))
            << "records offered after the refused one";
        EXPECT_EQ(session.records(), expectedAccepted(faultCase, full, k));
        EXPECT_EQ(session.reports(), vel_reportsForRefused(full[k - 1]));
    }
}

int vel_faultsInjected() {
    return faultsInjected.load();
}
