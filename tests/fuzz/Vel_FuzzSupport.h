// Shared pieces of the fuzz targets: the application object on the offscreen platform, the
// recording backend, assertion reports, and a check that stops the fuzzer on a broken rule.
#pragma once

#include <Vel_RecordingBackend.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

// Creates the application object once (offscreen platform unless one is set), routes input to
// a recording backend and counts assertion reports instead of printing them.
void vel_fuzzSetUp(int* argc, char*** argv);

Vel_Platform::Vel_RecordingBackend& vel_fuzzBackend();

// Clears the recorded input, the refusal and the report count.
void vel_fuzzReset();

int vel_fuzzReports();

// Text from fuzzer bytes: UTF-16 code units from pairs of bytes (so lone surrogates, NUL and
// every code point reach the code under test), after `skip` leading bytes.
QString vel_fuzzUtf16(const std::uint8_t* data, std::size_t size, std::size_t skip = 0);

// A broken rule is a finding: print it and abort so that libFuzzer keeps the input.
[[noreturn]] void vel_fuzzFail(const char* rule, const char* file, int line);
#define VEL_FUZZ_CHECK(condition)                                                                  \
    do {                                                                                           \
        if (!(condition))                                                                          \
            vel_fuzzFail(#condition, __FILE__, __LINE__);                                          \
    } while (0)
