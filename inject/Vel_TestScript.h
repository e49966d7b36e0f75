// What a test script for an unmodified application provides: a shared library that exports
// this function. The injection library loads it (VEL_TEST_SCRIPT names its file) and runs it as
// the automation task once the application's event loop runs; the application then quits and
// the process ends with the function's result (0: passed).
#pragma once

extern "C" {
#if defined(_WIN32)
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int velTestScript();
}
