// A test script that looks at what the program's children are given: none of the injection's
// variables (the library, the script, the socket, the task, the server's library).
#include "Vel_TestScript.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kChildTimeoutMs = 30000;
const char* const kTakenVariables[] = {"LD_PRELOAD", "VEL_TEST_SCRIPT", "VEL_AUTOMATION_SOCKET",
                                       "VEL_AUTOMATION_TASK", "VEL_AUTOMATION_LIBRARY"};

} // namespace

int velTestScript() {
    QProcess child;
    child.start("env", QStringList());
    if (!child.waitForFinished(kChildTimeoutMs)) {
        std::printf("env did not run\n");
        return 1;
    }
    const QByteArray seen = child.readAllStandardOutput();
    int found = 0;
    for (const QByteArray& line : seen.split('\n')) {
        for (const char* name : kTakenVariables) {
            if (line.startsWith(QByteArray(name) + '=')) {
                std::printf("a child was given %s\n", line.constData());
                ++found;
            }
        }
    }
    if (!seen.contains("DISPLAY=")) {
        std::printf("the child's environment is not the program's\n");
        return 1;
    }
    std::printf("children are given none of the injection's variables\n");
    return found == 0 ? 0 : 1;
}
