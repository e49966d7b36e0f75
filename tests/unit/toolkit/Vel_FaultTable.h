// Fault-injection tables: an operation, how many records it sends, and what must happen when the
// system refuses its k-th record, checked for every k in turn.
#pragma once

#include "Vel_ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What an operation does after the system refused one of its records.
enum class Vel_AfterRefusal {
    // Nothing more is sent: the refused record is the last one offered.
    Stops,
    // The steps before the final move are paced and their results not used: a refused step ends
    // them, and the final move still goes out (the slowdown walk before a move).
    StopsWalkThenMoves,
    // The operation is made of steps (a click, a key tap, one device call) whose results it does
    // not use: the refused record ends its own step, and the later steps still go out.
    GoesOnWithTheNextStep,
    // An accelerator: the first `modifiers` records press modifiers, the last `modifiers`
    // release them in the same order. A refused press or typed key ends the typing, and every
    // modifier already down is released still; a refused release ends the releases.
    StopsThenReleasesModifiers,
    // A menu walk or query: the refused record ends its clicks, and what follows are only
    // Escape taps, one for each popup still open, so that none is left open.
    StopsThenClosesPopups,
};

struct Vel_FaultCase {
    std::string name;
    // Runs the operation; its result.
    std::function<bool()> run;
    // Records sent when none is refused: guards the table against a changed sequence.
    size_t records;
    Vel_AfterRefusal after = Vel_AfterRefusal::Stops;
    // The result when a record is refused; for StopsWalkThenMoves the result when the final move
    // itself is refused is false whatever this says.
    bool resultWhenRefused = false;
    // For GoesOnWithTheNextStep: how many records each step sends, in order.
    std::vector<size_t> steps = {};
    // For StopsThenReleasesModifiers: how many modifiers go down first.
    size_t modifiers = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Vel_FaultCase& faultCase) {
    return out << faultCase.name;
}

// The report the devices give for a refused record of this kind, or none (Unicode records).
std::vector<Vel_AssertReport> vel_reportsForRefused(const Vel_Platform::INPUT& record);

// Runs `faultCase` once with nothing refused, then once per record with that record refused,
// and checks result, reports and the records offered after the refusal. Adds the number of
// runs with a refusal to the process-wide count.
void vel_checkEveryRefusal(Vel_RecordingSession& session, const Vel_FaultCase& faultCase,
                           const std::function<void()>& beforeEachRun = {});

// Faults injected so far in this process (printed at exit for the reliability figures).
int vel_faultsInjected();

// Readable names for parameterised tests.
struct Vel_FaultCaseName {
    std::string operator()(const testing::TestParamInfo<Vel_FaultCase>& info) const {
        return info.param.name;
    }
};
