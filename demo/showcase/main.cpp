// vel_showcase: the sample application driven through every toolkit family by its automation
// task, with a step report (table, report.json, report.xml, screenshots). Exit code 0 when every
// step's check passed.
#include "Vel_ShowcaseReport.h"
#include "Vel_ShowcaseScenario.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_WindowActivation.h"

#include "Mv_ConnectionEnvironment.h"
#include "Mv_ConnectionToModel.h"
#include "Mvt_SimpleValue.h"
#include "Rox_Application.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

struct Options {
    QString outputDirectory;
    int breakStep = 0;
    bool slow = false;
};

Options parseOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Vel Toolkit showcase");
    parser.addHelpOption();
    parser.addOption({"out", "Output folder (default demo-output).", "dir", "demo-output"});
    parser.addOption({"break", "Make the check of step N fail, to see a failure report.", "N"});
    parser.addOption({"slow", "Turn the slowdown option on."});
    parser.process(arguments);
    return {parser.value("out"), parser.value("break").toInt(), parser.isSet("slow")};
}

// A test driver sets the option through the connection framework, as any host component would.
void setSlowdownOption(bool on) {
    Mv_ConnectionToModel<Mvt_SimpleValue<bool>> driver;
    driver.SetConnectionName("Vel_TestOptions.slowdownTests");
    driver.connect(Mv_ConnectionEnvironment::blankEnvironment());
    driver.SendMessageToModel(Mvt_SimpleValue<bool>::MsgSet(on), true);
}

// The toolkit's diagnostics go to the Qt debug output; keep them apart from the step table.
void printDiagnostic(QtMsgType type, const QMessageLogContext&, const QString& message) {
    const char* kind = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : "warning";
    fprintf(stdout, "       (%s: %s)\n", kind, qPrintable(message));
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(printDiagnostic);
    Rox_Application app(argc, argv);
    const Options options = parseOptions(app.arguments());

    Vel_SampleMainWindow window;
    app.setMainWindow(&window);
    window.move(0, 0);
    if (!vel_showAndActivate(&window)) {
        fprintf(stderr, "showcase: the sample application's window did not become active\n");
        return 2;
    }
    Vel_SampleHost host;
    setSlowdownOption(options.slow);
    printf("Vel Toolkit showcase: the sample application driven by its automation task%s\n\n",
           options.slow ? " (slowdown option on)" : "");

    Vel_ShowcaseReport report(options.outputDirectory);
    Vel_ShowcaseScenario scenario(window, host);
    host.startAutomation([&] { return scenario.run(report, options.breakStep); });
    const int result = app.exec();

    report.printSummary();
    if (!report.write("Vel Toolkit showcase")) {
        fprintf(stderr, "showcase: could not write the report to %s\n",
                qPrintable(options.outputDirectory));
        return 1;
    }
    return result;
}
