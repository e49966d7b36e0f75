// vel_sample_app: the sample host application with a short automation scenario that types into
// its line edit through the toolkit and quits; exit code 0 when the text arrived exactly.
#include "Vel_KeyOperations.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Rox_Application.h"

#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv) {
    Rox_Application app(argc, argv);
    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    window.show();
    Vel_SampleHost host;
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
