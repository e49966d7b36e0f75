// The host's failed-assertion report: printed to the Qt warning output, recordable by tests.
#pragma once

#include "MvCoreExport.h"

#include <functional>

class MVCORE_EXPORT Bim_Assert {
public:
    using Recorder = std::function<void(const char* expression, const char* file, int line)>;

    // Reports a failed assertion and returns; the caller carries on. Null texts are allowed.
    static bool handleFailedAssert(const char* expression, const char* file, int line);

    // Installs a recorder that sees every report (empty: none); returns the previous one.
    static Recorder setRecorder(Recorder recorder);
};
