// Shared fixture pieces for toolkit unit tests: yield counting and the slowdown option.
#pragma once

#include "Vel_RecordingSession.h"

#include <Vel_InputRecords.h>

#include <QString>

#include <functional>
#include <vector>

// Counts the scheduler's yields from construction on.
class Vel_YieldCounter {
public:
    Vel_YieldCounter();
    unsigned long long count() const;
    void reset();

private:
    unsigned long long start_;
};

// Sets the published slowdown option through a listener, as a test driver does.
void vel_setSlowdownOption(bool on);

// Runs `hook` at the start of every yield while alive (the previous hook comes back after).
class Vel_ScopedYieldHook {
public:
    explicit Vel_ScopedYieldHook(std::function<void()> hook);
    ~Vel_ScopedYieldHook();

private:
    std::function<void()> previous_;
};

// Counts the rounds of pending-event processing from construction on: an event that posts
// itself again each time it is delivered arrives once per round (Qt delivers an event posted
// during a round in the next one). A yield outside a task is one such round too.
class Vel_EventRoundCounter {
public:
    Vel_EventRoundCounter();
    ~Vel_EventRoundCounter();
    int count() const;

private:
    class Receiver;
    Receiver* receiver_;
};

Vel_Platform::INPUT vel_down(unsigned short virtualKey);
Vel_Platform::INPUT vel_up(unsigned short virtualKey);
std::vector<Vel_Platform::INPUT> vel_tap(unsigned short virtualKey);
std::vector<Vel_Platform::INPUT>
vel_join(const std::vector<std::vector<Vel_Platform::INPUT>>& parts);

// Every printable ASCII character, then the letters again in alternating case, so that Caps
// Lock taps sit between lower-case letters.
QString vel_printableAsciiMixedCase();
