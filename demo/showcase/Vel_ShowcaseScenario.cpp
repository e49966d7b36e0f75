#include "Vel_ShowcaseScenario.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Vel_Accelerators.h"
#include "Vel_KeyOperations.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>

namespace {

QString text(bool value) { return value ? "true" : "false"; }

QString quoted(const QString& value) { return "\"" + value + "\""; }

// Checks that the application logged `event` since the step began.
std::function<bool(QString&)> logged(Vel_SampleMainWindow& window, const QString& event) {
    return [&window, event](QString& observed) {
        observed = "event log: " + (window.events().isEmpty() ? QString("(nothing)")
                                                              : window.events().join(", "));
        return window.hasEvent(event);
    };
}

const char* const kSentence = "Vel Toolkit types this: über €uro 中文!";

} // namespace

Vel_ShowcaseScenario::Vel_ShowcaseScenario(Vel_SampleMainWindow& window, Vel_SampleHost& host)
    : window_(window), host_(host) {
    addTypingSteps();
    addPointerSteps();
    addMenuSteps();
    addDragAndTreeSteps();
    addDirtyIndicatorSteps();
}

void Vel_ShowcaseScenario::addTypingSteps() {
    Vel_SampleMainWindow& w = window_;
    add({"mouseLeftClick(\"MainWindow.NameEdit\")", "focus-line-edit", false,
         [] { return text(Vel_Toolkit::mouseLeftClick("MainWindow.NameEdit")); },
         [&w](QString& observed) {
             observed = w.nameEdit()->hasFocus() ? "NameEdit has the keyboard focus"
                                                 : "NameEdit has no focus";
             return w.nameEdit()->hasFocus();
         }});
    const QString sentence = QString::fromUtf8(kSentence);
    add({"keyType(" + quoted(sentence) + ", false)", "typed-sentence", true,
         [sentence] { return text(Vel_Toolkit::keyType(sentence, false)); },
         [&w, sentence](QString& observed) {
             observed = "NameEdit holds " + quoted(w.nameEdit()->text());
             return w.nameEdit()->text() == sentence;
         }});
    add({"keyAccel(\"Ctrl+s\")", "accelerator", false,
         [] { return text(Vel_Toolkit::keyAccel("Ctrl+s")); }, logged(w, "triggered:Save")});
    add({"keyPressAndRelease(Qt::Key_Return, false)", "return-key", false,
         [] { return text(Vel_Toolkit::keyPressAndRelease(Qt::Key_Return, false)); },
         logged(w, "clicked:OkButton")});
}

void Vel_ShowcaseScenario::addPointerSteps() {
    Vel_SampleMainWindow& w = window_;
    add({"mouseLeftClick(\"MainWindow.'Apply'\")", "click-apply", false,
         [] { return text(Vel_Toolkit::mouseLeftClick("MainWindow.'Apply'")); },
         logged(w, "clicked:ApplyButton")});
    add({"revealWidget(\"MainWindow.RevealButton\")", "reveal-details", true,
         [] { return text(Vel_Toolkit::revealWidget("MainWindow.RevealButton")); },
         [&w](QString& observed) {
             const bool shown = w.detailsPanel()->isVisible();
             observed = shown ? "DetailsPanel is shown" : "DetailsPanel is still hidden";
             return shown;
         }});
    add({"mouseRightClick(\"MainWindow.ContextArea\")", "context-menu-open", true,
         [] { return text(Vel_Toolkit::mouseRightClick("MainWindow.ContextArea")); },
         [&w](QString& observed) {
             const bool open = QApplication::activePopupWidget() == w.contextMenu();
             observed = open ? "ContextMenu is open" : "no context menu open";
             return open;
         }});
    add({"mouseLeftClick(\"ContextMenu.Copy\")", "context-menu-copy", true,
         [] { return text(Vel_Toolkit::mouseLeftClick("ContextMenu.Copy")); },
         logged(w, "triggered:Copy")});
}

void Vel_ShowcaseScenario::addMenuSteps() {}

void Vel_ShowcaseScenario::addDragAndTreeSteps() {}

void Vel_ShowcaseScenario::addDirtyIndicatorSteps() {
    Vel_SampleHost& h = host_;
    const QString name = "ShotlistDirtyIndicator_internal";
    add({"fullyResolveNameToWidget(\"ShotlistDirtyIndicator_internal\")", "dirty-clean", false,
         [name] { return text(Vel_Toolkit::fullyResolveNameToWidget(name) != nullptr); },
         [name](QString& observed) {
             QWidget* indicator = Vel_Toolkit::fullyResolveNameToWidget(name);
             observed = indicator && !indicator->isEnabled()
                            ? "indicator disabled while nothing is dirty"
                            : "indicator missing or enabled";
             return indicator && !indicator->isEnabled();
         }});
    add({"ShotList.Dirty = true; fullyResolveNameToWidget(...)", "dirty-set", false,
         [&h, name] {
             h.shotListDirty().setValue(true);
             return text(Vel_Toolkit::fullyResolveNameToWidget(name) != nullptr);
         },
         [&h, name](QString& observed) {
             QWidget* indicator = Vel_Toolkit::fullyResolveNameToWidget(name);
             const bool enabled = indicator && indicator->isEnabled();
             observed = enabled ? "indicator enabled after ShotList.Dirty turned true"
                                : "indicator not enabled";
             h.shotListDirty().setValue(false);
             return enabled;
         }});
}

int Vel_ShowcaseScenario::run(Vel_ShowcaseReport& report, int breakStep) const {
    report.printHeader();
    for (int i = 0; i < steps_.size(); ++i) {
        const Vel_ShowcaseStep& step = steps_[i];
        Vel_ShowcaseStepResult result;
        result.number = i + 1;
        result.call = step.call;
        window_.clearEvents();
        QElapsedTimer clock;
        clock.start();
        result.result = step.act();
        result.passed = step.check(result.checked);
        result.milliseconds = clock.elapsed();
        if (result.number == breakStep) {
            result.passed = false;
            result.checked += " (made to fail with --break)";
        }
        if (!result.passed)
            result.screenshot = report.saveScreenshot(result.number, "FAILED-" + step.slug);
        else if (step.changesScreen)
            result.screenshot = report.saveScreenshot(result.number, step.slug);
        report.add(result);
        if (!result.passed)
            return 1;
    }
    return 0;
}
