// vel_bench_memory / vel_bench_memory_bare: the sample application running one scenario in its
// automation task, with the toolkit (VEL_BENCH_WITH_TOOLKIT: typing, clicks, a reveal and a
// context menu through Vel_Toolkit) and without it (the same effects through Qt calls; this
// variant does not link the toolkit at all). Prints its peak resident memory (VmHWM).
#include "Vel_BenchApplication.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_Settle.h"

#include "Rox_Application.h"
#include "Rox_RevealButton.h"
#include "TaskScheduler.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <cstdio>

#if VEL_BENCH_WITH_TOOLKIT
#include "Vel_KeyOperations.h"
#include "Vel_PointerOperations.h"
#endif

namespace {

const char* const kText = "The quick brown fox jumps over the lazy dog 0123456789";

#if VEL_BENCH_WITH_TOOLKIT
bool runScenario(Vel_SampleMainWindow& window) {
    bool ok = Vel_Toolkit::mouseLeftClick("MainWindow.NameEdit");
    ok = Vel_Toolkit::keyType(kText, false) && ok;
    ok = Vel_Toolkit::mouseLeftClick("MainWindow.'Apply'") && ok;
    ok = Vel_Toolkit::revealWidget("MainWindow.RevealButton") && ok;
    ok = Vel_Toolkit::mouseRightClick("MainWindow.ContextArea") && ok;
    ok = Vel_Toolkit::mouseLeftClick("ContextMenu.Copy") && ok;
    return ok && window.nameEdit()->text() == kText && window.hasEvent("clicked:ApplyButton");
}
#else
// As many rounds as a toolkit settle gives the application.
void settleRounds() {
    for (int i = 0; i < Vel_Toolkit::Detail::kSettleYields; ++i)
        TaskScheduler::instance()->yieldToScheduler();
}

bool runScenario(Vel_SampleMainWindow& window) {
    window.nameEdit()->setFocus();
    for (QChar ch : QString(kText)) {
        window.nameEdit()->insert(ch);
        settleRounds();
    }
    if (auto* apply = window.findChild<QPushButton*>("ApplyButton"))
        apply->click();
    settleRounds();
    window.revealButton()->click();
    settleRounds();
    window.contextMenu()->popup(window.mapToGlobal(window.rect().center()));
    settleRounds();
    for (QAction* action : window.contextMenu()->actions()) {
        if (action->objectName() == "Copy")
            action->trigger();
    }
    window.contextMenu()->hide();
    settleRounds();
    return window.nameEdit()->text() == kText && window.hasEvent("clicked:ApplyButton");
}
#endif

// The "VmHWM:" line of /proc/self/status, in kB; -1 when unreadable.
long peakResidentKilobytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    if (!vel_benchActivate(window)) {
        std::fprintf(stderr, "vel_bench_memory: the sample window did not become active\n");
        return 2;
    }
    Vel_SampleHost host;
    const int result =
        host.runAutomation([&window] { return runScenario(window) ? 0 : 1; }, 120 * 1000);
    std::printf("VmHWM %ld kB\n", peakResidentKilobytes());
    if (result != 0)
        std::fprintf(stderr, "vel_bench_memory: the scenario failed (%d)\n", result);
    return result == 0 ? 0 : 1;
}
