/*
 * Collects the results of showcase steps, prints them as a table while they come in and writes
 * them as report.json and report.xml into one directory. add() fills the list that the summary and
 * both writers read, so they must run after the last step. Screenshots are saved separately and
 * enter the JSON by file name.
 */
#include "Vel_ShowcaseReport.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

// Gives exactly `width` characters: at width 8, "ok" gets six spaces, and a text of ten characters
// becomes its first seven and "~". printf's own field widths count bytes, so UTF-8 text beyond
// ASCII would break the columns.
QString fitted(const QString& text, int width) {
    return text.size() <= width ? text.leftJustified(width) : text.left(width - 1) + "~";
}

QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

bool writeFile(const QString& path, const QString& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray utf8 = content.toUtf8();
    return file.write(utf8) == utf8.size();
}

// What the application shows: every visible top-level window and popup, not the empty screen.
QRect shownArea(const QRect& screen) {
    QRect area;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            area |= widget->frameGeometry();
    }
    // A margin of 8 pixels, cut at the screen's edge: a frame of 1200 x 700 at (0, 0) gives 1208 x
    // 708, still starting at (0, 0).
    area = area.adjusted(-8, -8, 8, 8) & screen;
    return area.isEmpty() ? screen : area;
}

// X screenshots leave the pointer out; a pointer tool's evidence should show where it was.
void markPointer(QPixmap& shot, const QPoint& at) {
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 0, 0), 2));
    painter.drawEllipse(at, 9, 9);
    painter.drawLine(at - QPoint(14, 0), at + QPoint(14, 0));
    painter.drawLine(at - QPoint(0, 14), at + QPoint(0, 14));
}

} // namespace

Vel_ShowcaseReport::Vel_ShowcaseReport(const QString& outputDirectory)
    : directory_(outputDirectory) {
    QDir().mkpath(directory_);
}

void Vel_ShowcaseReport::printHeader() const {
    printf("%-3s  %-58s %-8s %-6s %-62s %7s\n", "#", "call", "result", "check", "what was checked",
           "ms");
    // 150 is the width of a row: columns of 3, 58, 8, 6, 62 and 7 characters plus 6 spaces between
    // them. Change it together with the formats here and in add().
    printf("%s\n", QString(150, '-').toUtf8().constData());
}

void Vel_ShowcaseReport::add(const Vel_ShowcaseStepResult& step) {
    steps_ << step;
    printf("%-3d  %s %s %-6s %s %7lld\n", step.number, fitted(step.call, 58).toUtf8().constData(),
           fitted(step.result, 8).toUtf8().constData(), step.passed ? "ok" : "FAILED",
           fitted(step.checked, 62).toUtf8().constData(),
           static_cast<long long>(step.milliseconds));
    // Output to a pipe or file is buffered; flushing shows each step as it ends and keeps the rows
    // if a later step crashes.
    fflush(stdout);
}

void Vel_ShowcaseReport::printSummary() const {
    int passed = 0;
    for (const Vel_ShowcaseStepResult& step : steps_)
        passed += step.passed ? 1 : 0;
    printf("%s\n", QString(150, '-').toUtf8().constData());
    printf("%d of %d steps passed. Steps: %s/report.json, JUnit: %s/report.xml\n", passed,
           static_cast<int>(steps_.size()), qPrintable(directory_), qPrintable(directory_));
}

QString Vel_ShowcaseReport::saveScreenshot(int number, const QString& slug) const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    // The step's check ran before the application repainted; show what it holds now.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // repaint() draws at once, while update() would wait for the event loop and miss the grab
        // below.
        if (widget->isVisible())
            widget->repaint();
    }
    const QRect area = shownArea(screen->geometry());
    QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // The cursor position is on the screen, the mark in the picture: a cursor at (300, 200) with
    // the area at (92, 92) is drawn at (208, 108).
    markPointer(shot, QCursor::pos() - area.topLeft());
    // Step 3 with slug "menu" becomes "03-menu.png", so names sort by step up to 99. The bare name
    // is returned, relative to the report's directory; it is empty when saving fails.
    const QString name = QString("%1-%2.png").arg(number, 2, 10, QChar('0')).arg(slug);
    return shot.save(QDir(directory_).filePath(name)) ? name : QString();
}

bool Vel_ShowcaseReport::write(const QString& title) const {
    // Both results are taken before they are combined, so a failed JSON file doesn't keep the
    // JUnit file from being written.
    const bool steps = writeSteps(title);
    const bool junit = writeJUnit(title);
    return steps && junit;
}

// The steps as a trace's data: python3 -m vel.trace renders them as the same page as a pytest
// test's trace (scripts/demo does), with the screenshots inline.
bool Vel_ShowcaseReport::writeSteps(const QString& title) const {
    QJsonArray steps;
    qint64 start = 0;
    bool failed = false;
    for (const Vel_ShowcaseStepResult& step : steps_) {
        failed = failed || !step.passed;
        QJsonObject entry{{"kind", "step"},
                          {"method", step.call},
                          {"params", QJsonArray()},
                          {"result", step.result},
                          {"checked", step.checked},
                          {"reason", step.passed ? QJsonValue() : QJsonValue(step.checked)},
                          {"status", step.passed ? "passed" : "failed"},
                          {"start", start / 1000.0},
                          {"duration", step.milliseconds / 1000.0}};
        if (!step.screenshot.isEmpty())
            entry.insert("screenshot", step.screenshot);
        steps.append(entry);
        // Steps are laid end to end, without the time that passed between them: steps of 250 and
        // 100 ms start at 0 and 0.25 seconds.
        start += step.milliseconds;
    }
    const QJsonObject trace{
        {"title", title}, {"status", failed ? "failed" : "passed"}, {"steps", steps}};
    QFile file(QDir(directory_).filePath("report.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray json = QJsonDocument(trace).toJson();
    return file.write(json) == json.size();
}

bool Vel_ShowcaseReport::writeJUnit(const QString& title) const {
    int failures = 0;
    qint64 total = 0;
    QString cases;
    for (const Vel_ShowcaseStepResult& step : steps_) {
        total += step.milliseconds;
        const QString name = QString("%1 %2").arg(step.number, 2, 10, QChar('0')).arg(step.call);
        // Milliseconds become seconds with three decimals, so 5 ms reads "0.005" and nothing is
        // rounded away.
        cases += QString("    <testcase classname=\"showcase\" name=\"%1\" time=\"%2\">")
                     .arg(xmlEscaped(name))
                     .arg(step.milliseconds / 1000.0, 0, 'f', 3);
        if (!step.passed) {
            ++failures;
            cases += QString("<failure message=\"%1\"/>").arg(xmlEscaped(step.checked));
        }
        cases += "</testcase>\n";
    }
    // The cases go in last and unescaped: their texts were escaped above, and no later arg() call
    // can take a percent sign in them for a place marker.
    const QString xml =
        QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
                "  <testsuite name=\"%1\" tests=\"%2\" failures=\"%3\" time=\"%4\">\n%5"
                "  </testsuite>\n</testsuites>\n")
            .arg(xmlEscaped(title))
            .arg(steps_.size())
            .arg(failures)
            .arg(total / 1000.0, 0, 'f', 3)
            .arg(cases);
    return writeFile(QDir(directory_).filePath("report.xml"), xml);
}
