// The entry point of a test script: its GoogleTest tests, run inside the program.
#include "Vel_TestScript.h"

#include <gtest/gtest.h>

int velTestScript() {
    int argc = 1;
    char name[] = "injected-script";
    char* argv[] = {name, nullptr};
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
