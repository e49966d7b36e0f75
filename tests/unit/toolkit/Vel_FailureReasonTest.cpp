// The failure reason: kept per task and per thread, named by its operation, cleared by success.
#include "Vel_TaskRunner.h"

#include "Vel_FailureReason.h"
#include "Vel_Logging.h"
#include "Vel_NameResolution.h"
#include "Vel_NameSuggestions.h"
#include "Vel_WidgetAddressing.h"

#include "TaskScheduler.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <thread>

namespace {

using Vel_Toolkit::lastFailureReason;

TEST(FailureReason, SetClearedAndKeptPerThread) {
    Vel_Toolkit::Detail::clearFailureReason();
    EXPECT_TRUE(lastFailureReason().isEmpty());
    EXPECT_FALSE(Vel_Toolkit::Detail::fail("someOperation", "A.B", "node \"B\" matched nothing"));
    EXPECT_EQ(lastFailureReason(), "someOperation(\"A.B\"): node \"B\" matched nothing");
    QString seenOnWorker = "unset";
    std::thread worker([&] {
        seenOnWorker = lastFailureReason();
        Vel_Toolkit::Detail::fail("workerOperation", "bound ran out");
    });
    worker.join();
    EXPECT_TRUE(seenOnWorker.isEmpty()) << "a new thread starts without a reason";
    EXPECT_EQ(lastFailureReason(), "someOperation(\"A.B\"): node \"B\" matched nothing")
        << "the worker's failure stays on the worker";
    Vel_Toolkit::Detail::clearFailureReason();
    EXPECT_TRUE(lastFailureReason().isEmpty());
}

TEST(FailureReason, KeptPerTaskApartFromTheThread) {
    Vel_Toolkit::Detail::fail("outside", "the thread's own");
    QString inFirst, inSecond, inSecondAfter;
    ASSERT_TRUE(vel_runInTask("ReasonTaskA", [&] {
        inFirst = lastFailureReason();
        Vel_Toolkit::Detail::fail("insideA", "task A's");
        // A second task runs while this one waits, and fails on its own.
        TaskScheduler::instance()->addTask("ReasonTaskB", [&] {
            inSecond = lastFailureReason();
            Vel_Toolkit::Detail::fail("insideB", "task B's");
            inSecondAfter = lastFailureReason();
        });
        for (int i = 0; i < 5; ++i)
            TaskScheduler::instance()->yieldToScheduler();
        inFirst = lastFailureReason();
        Vel_Toolkit::Detail::clearFailureReason();
    }));
    EXPECT_TRUE(inSecond.isEmpty());
    EXPECT_EQ(inSecondAfter, "insideB: task B's");
    EXPECT_EQ(inFirst, "insideA: task A's") << "task B's failure is not task A's";
    EXPECT_EQ(lastFailureReason(), "outside: the thread's own");
    Vel_Toolkit::Detail::clearFailureReason();
}

TEST(FailureReason, NameResolutionNamesTheNodeAndTheDeepestMatch) {
    QWidget window;
    window.setObjectName("ReasonWindow");
    auto* central = new QWidget(&window);
    central->setObjectName("Central");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow.Central"), central);
    EXPECT_TRUE(lastFailureReason().isEmpty());
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow.Central.Missing.Deeper"),
              nullptr);
    EXPECT_EQ(lastFailureReason(),
              "fullyResolveNameToWidget(\"ReasonWindow.Central.Missing.Deeper\"): node "
              "\"Missing\" matched nothing below QWidget \"Central\", the match of "
              "\"ReasonWindow.Central\"");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("NoSuchWindow.Central"), nullptr);
    EXPECT_TRUE(lastFailureReason().contains("node \"NoSuchWindow\" matched no widget in any of"))
        << lastFailureReason().toStdString();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow..Central"), nullptr);
    EXPECT_TRUE(lastFailureReason().contains("empty node")) << lastFailureReason().toStdString();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("ReasonWindow"), &window);
    EXPECT_TRUE(lastFailureReason().isEmpty()) << "success clears the reason";
}

TEST(FailureReason, SelectorNamesSayWhichSelectorFailed) {
    QWidget window;
    window.setObjectName("SelectorWindow");
    auto* field = new QLineEdit(&window);
    field->setPlaceholderText("Search");
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit{placeholderText="
                                                    "Search}"),
              field);
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit[x]"), nullptr);
    EXPECT_EQ(lastFailureReason(),
              "fullyResolveNameToWidget(\"SelectorWindow.QLineEdit[x]\"): node "
              "\"QLineEdit[x]\" is no name of any widget and no valid selector: [n] takes a "
              "whole number from 0");
    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SelectorWindow.QLineEdit[0].Inner"), nullptr);
    EXPECT_EQ(lastFailureReason().toStdString(),
              "fullyResolveNameToWidget(\"SelectorWindow.QLineEdit[0].Inner\"): node "
              "\"Inner\" matched nothing below an unnamed QLineEdit, the match of "
              "\"SelectorWindow.QLineEdit[0]\"");
    EXPECT_FALSE(Vel_Toolkit::find("SelectorWindow.QLineEdit{text='a}", nullptr).getWidget());
    EXPECT_TRUE(lastFailureReason().contains("no valid selector: a quoted value is not closed"))
        << lastFailureReason().toStdString();
}

TEST(FailureReason, ALongReasonKeepsItsStartAndItsEndAndSaysItsLength) {
    using Vel_Toolkit::Detail::kMaxFailureReasonLength;
    const QString pair = QString::fromUcs4(U"\U0001F600");
    struct LengthCase {
        const char* what;
        QString detail;
        const char* inAll; // empty: kept whole
    };
    // "op: " is 4 characters before the detail.
    const LengthCase cases[] = {
        {"at the bound", QString(kMaxFailureReasonLength - 4, 'a'), ""},
        {"one over", QString(kMaxFailureReasonLength - 3, 'a'), "2,001"},
        {"huge", QString(1234567 - 4, 'b'), "1,234,567"},
        {"surrogate pairs at every cut", pair.repeated(5000), "10,004"},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        Vel_Toolkit::Detail::fail("op", c.detail);
        const QString reason = lastFailureReason();
        const QString whole = "op: " + c.detail;
        if (!*c.inAll) {
            EXPECT_EQ(reason, whole);
            continue;
        }
        EXPECT_LE(reason.size(), kMaxFailureReasonLength);
        const QString marker = QString::fromUtf8("\u2026 (") + c.inAll +
                               QString::fromUtf8(" characters in all) \u2026");
        const int at = reason.indexOf(marker);
        ASSERT_GT(at, kMaxFailureReasonLength / 2) << reason.left(100).toStdString();
        EXPECT_TRUE(whole.startsWith(reason.left(at)));
        EXPECT_TRUE(whole.endsWith(reason.mid(at + marker.size())));
        // No half of a surrogate pair is left alone anywhere.
        for (int i = 0; i < reason.size(); ++i) {
            if (reason.at(i).isHighSurrogate()) {
                EXPECT_TRUE(i + 1 < reason.size() && reason.at(i + 1).isLowSurrogate()) << i;
            }
            if (reason.at(i).isLowSurrogate()) {
                EXPECT_TRUE(i > 0 && reason.at(i - 1).isHighSurrogate()) << i;
            }
        }
        EXPECT_FALSE(reason.at(at - 1).isHighSurrogate());
        EXPECT_FALSE(reason.at(at + marker.size()).isLowSurrogate());
        // The callee's detail stays whole for a caller that fails because of it.
        EXPECT_EQ(Vel_Toolkit::Detail::failureDetail(), c.detail);
    }
    Vel_Toolkit::Detail::clearFailureReason();
}

TEST(NameSuggestions, DistanceIsLevenshteinOverCaseFoldedTextsReadToTheBound) {
    using Vel_Toolkit::Detail::kMaxComparedCharacters;
    using Vel_Toolkit::Detail::nameDistance;
    struct DistanceCase {
        QString a, b;
        int distance;
    };
    const DistanceCase cases[] = {
        {"Uppercse", "Uppercase", 1},
        {"NameEditt", "NameEdit", 1},
        {"nameedit", "NAMEEDIT", 0},
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2", 0}, // folded, not lowered
        {"kitten", "sitting", 3},
        {"", "Undo", 4},
        {"%1 of %2", "%2 of %1", 2},
        // Past the bound only the first characters are compared.
        {QString(kMaxComparedCharacters, 'a') + "xyz", QString(kMaxComparedCharacters, 'a'), 0},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(nameDistance(c.a, c.b), c.distance)
            << c.a.toStdString() << " / " << c.b.toStdString();
        EXPECT_EQ(nameDistance(c.b, c.a), c.distance) << "symmetric";
    }
}

TEST(NameSuggestions, TheNearestOfWhatIsBelowTheDeepestMatchAndHowManyMore) {
    QWidget window;
    window.setObjectName("SuggestWindow");
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("NameEdit");
    (new QPushButton("Apply", &window))->setObjectName("ApplyButton");
    new QPushButton("&Uppercase", &window); // unnamed: its text is its name
    auto* inner = new QWidget(&window);
    inner->setObjectName("qt_internal");              // Qt's own names are no suggestion
    (new QWidget(inner))->setObjectName("NameLabel"); // below, breadth-first
    (new QWidget(&window))->setObjectName("Notes");
    (new QWidget(&window))->setObjectName("Numbers");
    (new QWidget(&window))->setObjectName("Extra");

    EXPECT_EQ(Vel_Toolkit::fullyResolveNameToWidget("SuggestWindow.NameEditt"), nullptr);
    EXPECT_EQ(lastFailureReason().toStdString(),
              "fullyResolveNameToWidget(\"SuggestWindow.NameEditt\"): node \"NameEditt\" matched "
              "nothing below QWidget \"SuggestWindow\", the match of \"SuggestWindow\"; nearest "
              "there: \"NameEdit\", \"NameLabel\", \"Numbers\", \"Notes\", \"Extra\" (and 2 "
              "more)");
    EXPECT_TRUE(Vel_Toolkit::Detail::nearestBelow("'Upercase'", &window)
                    .startsWith("; nearest there: \"'Uppercase'\""))
        << Vel_Toolkit::Detail::nearestBelow("'Upercase'", &window).toStdString();

    // A menu offers its shown items, by their texts; a view its items.
    QMenu menu;
    menu.addAction("&Undo");
    menu.addAction("Uppercase");
    menu.addAction("Hidden")->setVisible(false);
    menu.addSeparator();
    menu.addAction(QString())->setObjectName("Lowercase");
    EXPECT_EQ(Vel_Toolkit::Detail::nearestBelow("Uppercse", &menu),
              "; nearest there: \"Uppercase\", \"Lowercase\", \"Undo\"");
    QListWidget list;
    list.addItems({"alpha", "beta", "file.txt"});
    EXPECT_EQ(Vel_Toolkit::Detail::nearestBelow("alpah", &list),
              "; nearest there: \"alpha\", \"beta\", \"{text~='file'}\"")
        << "an item is suggested as the node that names it";
    EXPECT_EQ(Vel_Toolkit::Detail::nearestBelow("x", nullptr), "");
    EXPECT_EQ(Vel_Toolkit::Detail::nearestBelow("x", new QWidget(&window)), "");
}

TEST(NameSuggestions, ManyCandidatesAreCutAtTheBoundAndSaidToBeMore) {
    using Vel_Toolkit::Detail::kMaxSuggestionCandidates;
    QWidget window;
    for (int i = 0; i < kMaxSuggestionCandidates * 3; ++i)
        (new QWidget(&window))->setObjectName(QString("Child%1").arg(i));
    const Vel_Toolkit::Detail::NodeCandidates found = Vel_Toolkit::Detail::nodesBelow(&window);
    EXPECT_EQ(found.nodes.size(), kMaxSuggestionCandidates);
    EXPECT_TRUE(found.cutShort);
    const QString text = Vel_Toolkit::Detail::nearestThere("Child7", found);
    EXPECT_TRUE(text.startsWith("; nearest there: \"Child7\", ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(
        " (and at least " +
        QString::number(kMaxSuggestionCandidates - Vel_Toolkit::Detail::kMaxNameSuggestions) +
        " more)"))
        << text.toStdString();
}

TEST(FailureReason, TheCategoryIsVelToolkitAtInfoByDefault) {
    EXPECT_STREQ(velToolkitLog().categoryName(), "vel.toolkit");
    EXPECT_TRUE(velToolkitLog().isInfoEnabled());
    EXPECT_FALSE(velToolkitLog().isDebugEnabled());
}

} // namespace
