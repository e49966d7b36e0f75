// A host application in a few lines: publish the automation task's name, add the task, and let
// it click a button by its hierarchy name. Exits 0 when the click arrived.
#include <Mv_ConnectionDict.h>
#include <Mve_SimpleValue.h>
#include <Rox_Application.h>
#include <TaskScheduler.h>
#include <Vel_PointerOperations.h>

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    Rox_Application app(argc, argv);

    QWidget window;
    window.setObjectName("ExampleWindow");
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("&Press me");
    layout->addWidget(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    app.setMainWindow(&window);
    window.resize(300, 100);
    window.show();

    // The toolkit asks the host which task is the test script's.
    Mve_SimpleValue<QString> taskName(QString("Script"));
    taskName.SetConnectionName("AutomationTaskName");
    taskName.Publish(Mv_ConnectionDict::Singleton());

    TaskScheduler::instance()->addTask("Script", [&] {
        const bool sent = Vel_Toolkit::mouseLeftClick("ExampleWindow.'Press me'");
        printf("mouseLeftClick returned %s; the button saw %d click(s)\n", sent ? "true" : "false",
               clicks);
        QCoreApplication::exit(sent && clicks == 1 ? 0 : 1);
    });
    return app.exec();
}
