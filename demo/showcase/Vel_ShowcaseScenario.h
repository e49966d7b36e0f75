// The showcase scenario: one step per toolkit family, each checking what the sample
// application shows afterwards, not only what the toolkit returned.
#pragma once

#include "Vel_ShowcaseReport.h"

#include <QString>
#include <QVector>

#include <functional>

class Vel_SampleHost;
class Vel_SampleMainWindow;

struct Vel_ShowcaseStep {
    QString call;                                 // as a test script would write it
    QString slug;                                 // screenshot file name part
    bool changesScreen;                           // whether a screenshot follows the step
    std::function<QString()> act;                 // runs the call; its result as text
    std::function<bool(QString& observed)> check; // describes what the application shows
};

class Vel_ShowcaseScenario {
public:
    Vel_ShowcaseScenario(Vel_SampleMainWindow& window, Vel_SampleHost& host);

    const QVector<Vel_ShowcaseStep>& steps() const { return steps_; }

    // Runs the steps in order inside the automation task and stops at the first failed check
    // (or at step `breakStep`, whose check is made to fail on purpose). 0 when all passed.
    int run(Vel_ShowcaseReport& report, int breakStep) const;

private:
    void addTypingSteps();
    void addPointerSteps();
    void addMenuSteps();
    void addDragAndTreeSteps();
    void addDirtyIndicatorSteps();
    void add(Vel_ShowcaseStep step) { steps_ << std::move(step); }

    Vel_SampleMainWindow& window_;
    Vel_SampleHost& host_;
    QVector<Vel_ShowcaseStep> steps_;
    mutable QString lastResult_; // the running step's result, for checks that compare it
};
