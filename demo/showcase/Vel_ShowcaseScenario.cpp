/*
 * Drives the sample application through the toolkit step by step and judges each step by the state
 * the window shows afterwards. The constructor fills a list of steps, each holding one closure
 * that makes the call and turns its result into text, and one that inspects the application and
 * describes what it saw. run() walks the list, repeats a check until it holds or its time is up,
 * and hands the outcome to the report. Steps lean on earlier ones: the sentence goes into the
 * field the first step focused, and Copy is picked from the popup the step before it opened. The
 * closures refer to the window and the host, which must outlive the run.
 */
#include "Vel_ShowcaseScenario.h"

#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Vel_Accelerators.h"
#include "Vel_KeyOperations.h"
#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_NameResolution.h"
#include "Vel_PointerOperations.h"
#include "Vel_Scheduling.h"
#include "Vel_ThreadMouseAction.h"
#include "Vel_TreeOperations.h"

#include "Rox_MenuBar.h"
#include "Rox_TreeWidget.h"
#include "TaskScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidgetItem>

namespace {

// Lower case, unlike the "True" and "False" that the menu state checks compare with: those
// queries' own text is reported unconverted.
QString text(bool value) {
    return value ? "true" : "false";
}

// Adds the quotes and escapes nothing, so a quote inside the value shows as it stands.
QString quoted(const QString& value) {
    return "\"" + value + "\"";
}

// Checks that the application logged `event` since the step began.
std::function<bool(QString&)> logged(Vel_SampleMainWindow& window, const QString& event) {
    // The event name is copied because the closure runs from run(), long after the argument is
    // gone; the window is held by reference.
    return [&window, event](QString& observed) {
        // Written anew at each try, so the report shows the log as the last try saw it.
        observed = "event log: " +
                   (window.events().isEmpty() ? QString("(nothing)") : window.events().join(", "));
        return window.hasEvent(event);
    };
}

// A step's effect may reach the application some rounds after the call's settle on a loaded
// machine (events come back through the X server): its check is repeated until it holds, or
// this long after the step began.
constexpr qint64 kCheckBoundMs = 5000;

// Mixes ASCII with ü, € and two Chinese characters, so typing is tried beyond ASCII. It is decoded
// with fromUtf8(), so the literal has to reach the program as UTF-8.
const char* const kSentence = "Vel Toolkit types this: über €uro 中文!";

} // namespace

// The order of these calls is the order of the run and gives the steps their numbers: typing has 1
// to 4, pointer 5 to 8, menus 9 to 13, drag and tree 14 and 15, the indicator 16 and 17. A step
// added in the middle shifts the later numbers, and with them the screenshot names and the meaning
// of --break.
Vel_ShowcaseScenario::Vel_ShowcaseScenario(Vel_SampleMainWindow& window, Vel_SampleHost& host)
    : window_(window), host_(host) {
    addTypingSteps();
    addPointerSteps();
    addMenuSteps();
    addDragAndTreeSteps();
    addDirtyIndicatorSteps();
}

void Vel_ShowcaseScenario::addTypingSteps() {
    // Closures that capture w by reference bind to the window itself, not to this local name, so
    // they still work after the method has returned.
    Vel_SampleMainWindow& w = window_;
    add({"mouseLeftClick(\"MainWindow.NameEdit\")", "focus-line-edit", false,
         [] { return text(Vel_Toolkit::mouseLeftClick("MainWindow.NameEdit")); },
         [&w](QString& observed) {
             observed = w.nameEdit()->hasFocus() ? "NameEdit has the keyboard focus"
                                                 : "NameEdit has no focus";
             return w.nameEdit()->hasFocus();
         }});
    const QString sentence = QString::fromUtf8(kSentence);
    // The whole text must equal the sentence, so a lost or doubled character fails the step, and
    // so does other text left in the field.
    add({"keyType(" + quoted(sentence) + ", false)", "typed-sentence", true,
         [sentence] { return text(Vel_Toolkit::keyType(sentence, false)); },
         [&w, sentence](QString& observed) {
             observed = "NameEdit holds " + quoted(w.nameEdit()->text());
             return w.nameEdit()->text() == sentence;
         }});
    add({"keyAccel(\"Ctrl+s\")", "accelerator", false,
         [] { return text(Vel_Toolkit::keyAccel("Ctrl+s")); }, logged(w, "triggered:Save")});
    // The key names no widget; the proof is a logged click of OkButton, not a change in the field.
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
             // isVisible() also needs the panel's ancestors to be shown, so this is stricter than
             // the panel not being hidden.
             const bool shown = w.detailsPanel()->isVisible();
             observed = shown ? "DetailsPanel is shown" : "DetailsPanel is still hidden";
             return shown;
         }});
    // Leaves the menu open on purpose, because the next step clicks an item in it.
    add({"mouseRightClick(\"MainWindow.ContextArea\")", "context-menu-open", true,
         [] { return text(Vel_Toolkit::mouseRightClick("MainWindow.ContextArea")); },
         [&w](QString& observed) {
             // Compared with the window's own context menu, so some other popup does not pass.
             const bool open = QApplication::activePopupWidget() == w.contextMenu();
             observed = open ? "ContextMenu is open" : "no context menu open";
             return open;
         }});
    add({"mouseLeftClick(\"ContextMenu.Copy\")", "context-menu-copy", true,
         [] { return text(Vel_Toolkit::mouseLeftClick("ContextMenu.Copy")); },
         logged(w, "triggered:Copy")});
}

void Vel_ShowcaseScenario::addMenuSteps() {
    Vel_SampleMainWindow& w = window_;
    add({"menuBarSelect(\"MainWindow.MenuBar\", \"File.Export.Image.PNG\")", "menu-walk", true,
         [] {
             return text(Vel_Toolkit::menuBarSelect("MainWindow.MenuBar", "File.Export.Image.PNG"));
         },
         [&w](QString& observed) {
             // The event alone is not enough: an open popup takes mouse and keyboard input, and
             // would get what later steps send.
             const bool closed = QApplication::activePopupWidget() == nullptr;
             observed = "event log: " + w.events().join(", ") +
                        (closed ? "; no popup left open" : "; a popup is still open");
             return w.hasEvent("triggered:PNG") && closed;
         }});
    add({"subMenuBarSelect(\"File.Export.PlainText\")", "sub-menu", false,
         [] { return QString::number(Vel_Toolkit::subMenuBarSelect("File.Export.PlainText")); },
         logged(w, "triggered:PlainText")});
    add({"isMenuBarItemEnabled(\"MainWindow.MenuBar\", \"Edit.Undo\")", "undo-state", false,
         [] { return Vel_Toolkit::isMenuBarItemEnabled("MainWindow.MenuBar", "Edit.Undo"); },
         [this, &w](QString& observed) {
             QAction* undo = w.hostMenuBar()->getItemByPath("Edit.Undo");
             const bool enabled = undo && undo->isEnabled();
             // Both texts go into one arg() call, which fills the places in a single pass, so a
             // percent sign in the query's answer is not taken for a place marker.
             observed = QString("Undo is %1 in the application; the query said %2")
                            .arg(enabled ? "enabled" : "disabled", lastResult_);
             // Agreement is not enough, Undo must also be disabled. "False" with a disabled item
             // passes; "True" with an enabled one agrees and still fails.
             return lastResult_ == (enabled ? "True" : "False") && !enabled;
         }});
    add({"IsMenuBarItemChecked(\"MainWindow.MenuBar\", \"Edit.WordWrap\")", "wrap-state", false,
         [] { return Vel_Toolkit::IsMenuBarItemChecked("MainWindow.MenuBar", "Edit.WordWrap"); },
         [this, &w](QString& observed) {
             QAction* wrap = w.hostMenuBar()->getItemByPath("Edit.WordWrap");
             const bool checked = wrap && wrap->isChecked();
             const bool closed = QApplication::activePopupWidget() == nullptr;
             observed = QString("Word Wrap is %1 in the application; the query said %2; %3")
                            .arg(checked ? "checked" : "unchecked", lastResult_,
                                 closed ? "popups closed" : "a popup is still open");
             // The mirror of the Undo check: the item must be checked and the answer "True". The
             // popup test catches a query that leaves a menu open behind it.
             return lastResult_ == (checked ? "True" : "False") && checked && closed;
         }});
    add({"contextMenuSelect(\"MainWindow.ContextArea\", \"ContextMenu.Delete\")",
         "context-menu-select", true,
         [] {
             return text(
                 Vel_Toolkit::contextMenuSelect("MainWindow.ContextArea", "ContextMenu.Delete"));
         },
         logged(w, "triggered:Delete")});
}

void Vel_ShowcaseScenario::addDragAndTreeSteps() {
    Vel_SampleMainWindow& w = window_;
    add({"ThreadMouseAction(DragAndDropNames, \"MainWindow.ClipList\", \"MainWindow.BinList\")",
         "drag-and-drop", true,
         [] {
             // As a host does: start the worker, suspend the task, go on when it is readied.
             Vel_Toolkit::ThreadMouseAction action(Vel_Toolkit::ThreadMouseAction::DragAndDropNames,
                                                   "MainWindow.ClipList", "MainWindow.BinList");
             action.setNextTaskToSetReady(Vel_SampleHost::kAutomationTaskName);
             // Done before the worker starts. In the other order a quick worker could ready the
             // task first, and this line would then undo that and leave the task suspended.
             TaskScheduler::instance()->currentTask()->setReady(false);
             action.start();
             TaskScheduler::instance()->yieldToScheduler();
             // This only reports how the wait for the worker ended; whether the clip arrived is
             // left to the check.
             return text(action.wait(10000));
         },
         [&w](QString& observed) {
             observed = "event log: " + w.events().join(", ") +
                        QString("; the bin holds %1 clip(s)").arg(w.binList()->count());
             // Exactly one clip: a second drop, or a bin that was not empty before, fails the
             // step.
             return w.hasEvent("dropped:Clip B") && w.binList()->count() == 1;
         }});
    add({"openEachNodeInTreeHierarchy(\"MainWindow.ShotTree\", \"Shots.Seq 1.Shot 010\")",
         "tree-opened", true,
         [] {
             return text(Vel_Toolkit::openEachNodeInTreeHierarchy("MainWindow.ShotTree",
                                                                  "Shots.Seq 1.Shot 010"));
         },
         [&w](QString& observed) {
             // The look-up may give null, which the loop condition and both tests below allow for.
             QTreeWidgetItem* shot = w.shotTree()->findItemByPath({"Shots", "Seq 1", "Shot 010"});
             QStringList children;
             for (int i = 0; shot && i < shot->childCount(); ++i)
                 children << shot->child(i)->text(0);
             observed = shot && shot->isExpanded()
                            ? "Shot 010 is open and loaded: " + children.join(", ")
                            : "Shot 010 is not open";
             // Names and order must both match. An item that is open while its children are still
             // missing fails this try, and run() looks again.
             return shot && shot->isExpanded() && children == QStringList({"plate", "comp"});
         }});
}

void Vel_ShowcaseScenario::addDirtyIndicatorSteps() {
    Vel_SampleHost& h = host_;
    const QString name = "ShotlistDirtyIndicator_internal";
    add({"fullyResolveNameToWidget(\"ShotlistDirtyIndicator_internal\")", "dirty-clean", false,
         [name] { return text(Vel_Toolkit::fullyResolveNameToWidget(name) != nullptr); },
         [name](QString& observed) {
             // Resolved again at each try instead of keeping the widget that the call found, so
             // the check holds no pointer between rounds.
             QWidget* indicator = Vel_Toolkit::fullyResolveNameToWidget(name);
             observed = indicator && !indicator->isEnabled()
                            ? "indicator disabled while nothing is dirty"
                            : "indicator missing or enabled";
             return indicator && !indicator->isEnabled();
         }});
    // The call's result only says that the name resolves; that the indicator follows the value is
    // proved by the check. The step before has to come first, as it expects the value still unset.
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
             if (enabled) // else checked again: the value stays until the indicator shows it
                 h.shotListDirty().setValue(false);
             // Returns the state read before the reset, since setting the value back may disable
             // the indicator again.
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
        // Without this, an event logged by an earlier step could satisfy this step's check.
        window_.clearEvents();
        QElapsedTimer clock;
        // Started before the call, so the call's own time counts against the bound: after a call
        // of 6000 ms the check gets one try and no repeats.
        clock.start();
        result.result = step.act();
        // Must be set before the first check, because the menu state checks compare it with the
        // application.
        lastResult_ = result.result;
        result.passed = step.check(result.checked);
        while (!result.passed && clock.elapsed() < kCheckBoundMs) {
            // Lets the application handle events between tries; without it the same state would be
            // read until the bound.
            Vel_Toolkit::yieldToTaskScheduler(1);
            result.passed = step.check(result.checked);
        }
        // Taken before the painting rounds and the screenshot, so neither adds to the step's time.
        result.milliseconds = clock.elapsed();
        // Applied after the real check, so the report keeps what was observed. Numbers start at 1,
        // so the default of 0 breaks no step.
        if (result.number == breakStep) {
            result.passed = false;
            result.checked += " (made to fail with --break)";
        }
        // Views lay out and paint on zero timers: let them run before the screen is taken.
        Vel_Toolkit::yieldToTaskScheduler(20);
        // A failed step gets a screenshot even when it is not marked as changing the screen; step
        // 3 would be saved under the slug "FAILED-accelerator".
        if (!result.passed)
            result.screenshot = report.saveScreenshot(result.number, "FAILED-" + step.slug);
        else if (step.changesScreen)
            result.screenshot = report.saveScreenshot(result.number, step.slug);
        // Added before the early return, so the failing step is the last one in the report.
        report.add(result);
        if (!result.passed)
            return 1;
    }
    return 0;
}
