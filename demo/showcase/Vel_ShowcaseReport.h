// The showcase's step report: a table on standard output, and report.json (the steps, which
// python3 -m vel.trace renders as report.html), report.xml (JUnit) and one screenshot per
// screen-changing step in the output folder.
#pragma once

#include <QString>
#include <QVector>

struct Vel_ShowcaseStepResult {
    int number = 0;
    QString call;    // the toolkit call, as a script would write it
    QString result;  // what the call returned
    QString checked; // what the application showed afterwards, and whether it was right
    bool passed = false;
    qint64 milliseconds = 0;
    QString screenshot; // file name inside the output folder, or empty
};

class Vel_ShowcaseReport {
public:
    explicit Vel_ShowcaseReport(const QString& outputDirectory);

    // Prints the step's table line at once, so a person watching sees progress.
    void add(const Vel_ShowcaseStepResult& step);
    // Saves the screen as NN-<slug>.png; returns the file name, empty when it failed.
    QString saveScreenshot(int number, const QString& slug) const;
    // Writes report.json and report.xml; false when either could not be written.
    bool write(const QString& title) const;

    const QVector<Vel_ShowcaseStepResult>& steps() const { return steps_; }
    QString outputDirectory() const { return directory_; }
    void printHeader() const;
    void printSummary() const;

private:
    bool writeSteps(const QString& title) const;
    bool writeJUnit(const QString& title) const;

    QString directory_;
    QVector<Vel_ShowcaseStepResult> steps_;
};
