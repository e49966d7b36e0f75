// Splitting hierarchy names: the first node and the remaining name, empty nodes included.
#include <Vel_HierarchyNames.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(HierarchyNames, ParseSplitsOffTheFirstNode) {
    struct Case {
        QString name;
        QString node;
        QString remaining;
    };
    const Case cases[] = {
        {"MainWindow.toolBar.'Apply'", "MainWindow", "toolBar.'Apply'"},
        {"MainWindow", "MainWindow", ""},
        {"'Save &As'.x", "'Save &As'", "x"},
        {"a..b", "a", ".b"},
        // Nothing before the "." for the expression to remove: the remaining name stays.
        {".b", "", ".b"},
        {".", "", "."},
        {"a.", "a", ""},
        // Not valid UTF-16 (a lone surrogate after the "."): split all the same.
        {QString("MainWindow.") + QChar(0xD800), "MainWindow", QString(QChar(0xD800))},
        {QString(QChar(0xDC00)) + ".b", QString(QChar(0xDC00)), "b"},
    };
    for (const Case& c : cases) {
        QString node = "untouched";
        QString remaining = "untouched";
        EXPECT_TRUE(Vel_Toolkit::parseHierarchyNode(c.name, node, remaining)) << qPrintable(c.name);
        EXPECT_EQ(node, c.node) << qPrintable(c.name);
        EXPECT_EQ(remaining, c.remaining) << qPrintable(c.name);
    }
}

TEST(HierarchyNames, EmptyAndNullNamesLeaveTheOutParametersAlone) {
    for (const QString& name : {QString(""), QString()}) {
        QString node = "node before";
        QString remaining = "remaining before";
        EXPECT_FALSE(Vel_Toolkit::parseHierarchyNode(name, node, remaining));
        EXPECT_EQ(node, "node before");
        EXPECT_EQ(remaining, "remaining before");
    }
}

TEST(HierarchyNames, LoopingOnTheRemainingNameVisitsEveryNode) {
    QString name = "window.panel.'OK'";
    QStringList nodes;
    QString node;
    while (Vel_Toolkit::parseHierarchyNode(name, node, name))
        nodes << node;
    EXPECT_EQ(nodes, (QStringList{"window", "panel", "'OK'"}));
}

} // namespace
