// vel_sample_app: the sample host application with a short automation scenario that types into
// its line edit through the toolkit and quits; exit code 0 when the text arrived exactly.
// With --yield-cost N the scenario instead yields N times and prints the cost of one yield.
// With VEL_AUTOMATION_SOCKET set, no scenario runs: the automation server takes requests.
// With --obstacles a second window holds what an action must not get through (Vel_ObstacleWindow).
// With --items a third window, below both, holds items as real programs make them
// (Vel_ItemsWindow).
#include "Vel_ItemsWindow.h"
#include "Vel_KeyOperations.h"
#include "Vel_ObstacleWindow.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_WindowActivation.h"

#include "Rox_Application.h"

#include "TaskScheduler.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // Read first: the server takes the variable out of the environment once it starts.
    const bool served = !qEnvironmentVariableIsEmpty("VEL_AUTOMATION_SOCKET");
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    const bool withObstacles = app.arguments().contains("--obstacles");
    const bool withItems = app.arguments().contains("--items");
    // Side by side with the obstacles and above the items, also where a window manager would
    // centre the main window over them.
    if (withObstacles || withItems)
        window.move(0, 0);
    window.show();
    std::unique_ptr<Vel_ObstacleWindow> obstacles;
    if (withObstacles) {
        obstacles = std::make_unique<Vel_ObstacleWindow>(&window);
        obstacles->show();
    }
    std::unique_ptr<Vel_ItemsWindow> items;
    if (withItems) {
        items = std::make_unique<Vel_ItemsWindow>(&window);
        items->show();
    }
    // The main window keeps the focus, as it does without the other windows: asked for once all
    // are shown, since a window manager hands the focus to each window it maps.
    if (withObstacles || withItems)
        vel_showAndActivate(&window);
    Vel_SampleHost host;
    if (served) {
        // Nothing gives a window the focus without a window manager: the application does.
        vel_showAndActivate(&window);
        // A window manager places the window as it maps it: the first requests aim at where
        // it ends up, not where it was shown.
        vel_waitUntilPlaced(&window);
        return app.exec();
    }
    const int yieldIndex = app.arguments().indexOf("--yield-cost");
    if (yieldIndex > 0) {
        const int count = app.arguments().value(yieldIndex + 1).toInt();
        host.startAutomation([count] {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < count; ++i)
                TaskScheduler::instance()->yieldToScheduler();
            printf("%d yields on the idle sample application: %.2f us per yield\n", count,
                   clock.nsecsElapsed() / 1000.0 / qMax(count, 1));
            return 0;
        });
        return app.exec();
    }
    host.startAutomation([&window] {
        window.activateWindow();
        window.nameEdit()->setFocus();
        const QString text = "Hello from the automation task";
        Vel_Toolkit::keyType(text, false);
        printf("name edit holds: %s\n", qPrintable(window.nameEdit()->text()));
        return window.nameEdit()->text() == text ? 0 : 1;
    });
    return app.exec();
}
