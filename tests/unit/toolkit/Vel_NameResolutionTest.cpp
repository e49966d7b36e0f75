// Resolving hierarchy names on small widget trees: breadth-first order, quoted button texts,
// falling through to the next window, and names with empty nodes.
#include <Vel_NameResolution.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace {

using Vel_Toolkit::fullyResolveNameToWidget;

template <class W = QWidget> W* addChild(QWidget* parent, const QString& objectName) {
    auto* child = new W(parent);
    child->setObjectName(objectName);
    return child;
}

std::unique_ptr<QWidget> makeWindow(const QString& objectName) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(objectName);
    return window;
}

struct Case {
    const char* name;
    QWidget* expected;
};

void expectResolutions(std::initializer_list<Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(fullyResolveNameToWidget(c.name), c.expected) << "name " << c.name;
}

TEST(NameResolution, FirstMatchBreadthFirstWinsShallowerThenEarlierSibling) {
    auto window = makeWindow("main");
    QWidget* box = addChild(window.get(), "box");
    QWidget* deepTarget = addChild(box, "target");
    QWidget* deepTwin = addChild(box, "twin");
    QWidget* shallowTarget = addChild(window.get(), "target");
    QWidget* firstTwin = addChild(window.get(), "twin");
    addChild(window.get(), "twin");
    // A non-widget with the name is walked past; only the deeper widget can match.
    (new QAction(window.get()))->setObjectName("onlyWidgetsMatch");
    QWidget* widgetBelow = addChild(box, "onlyWidgetsMatch");
    (new QAction(window.get()))->setObjectName("actionOnly");

    expectResolutions({
        {"main", window.get()},
        {"main.target", shallowTarget},
        {"main.box.target", deepTarget},
        {"main.twin", firstTwin},
        {"main.box.twin", deepTwin},
        {"target", shallowTarget},
        {"main.onlyWidgetsMatch", widgetBelow},
        {"main.actionOnly", nullptr},
        {"main.box.target.target", deepTarget},
        {"main.Target", nullptr},
        {"main.nowhere", nullptr},
    });
}

TEST(NameResolution, ANodeFirstTriesTheWidgetMatchedBefore) {
    auto window = makeWindow("a");
    QWidget* inner = addChild(window.get(), "a");
    QWidget* leaf = addChild(inner, "leaf");
    // The window itself answers every "a": repeating the name never goes deeper.
    expectResolutions({{"a", window.get()},
                       {"a.a", window.get()},
                       {"a.a.a", window.get()},
                       {"a.leaf", leaf},
                       {"a.a.leaf", leaf}});
}

TEST(NameResolution, QuotedNodesMatchButtonTextsWithoutOneLeadingMnemonic) {
    auto window = makeWindow("dialog");
    auto* ok = addChild<QPushButton>(window.get(), "okButton");
    ok->setText("&OK");
    auto* exit = addChild<QPushButton>(window.get(), "exitButton");
    exit->setText("E&xit");
    auto* ampersand = addChild<QPushButton>(window.get(), "ampersandButton");
    ampersand->setText("&&Both");
    auto* check = addChild<QCheckBox>(window.get(), "checkBox");
    check->setText("Check");
    QWidget* quotedName = addChild<QLabel>(window.get(), "'Apply'");
    auto* labelWithText = addChild<QLabel>(window.get(), "label");
    labelWithText->setText("Plain");

    expectResolutions({
        {"dialog.'OK'", ok},
        {"dialog.'&OK'", nullptr},
        {"dialog.OK", nullptr},
        {"dialog.'ok'", nullptr},
        {"dialog.okButton", ok},
        {"dialog.'E&xit'", exit},
        {"dialog.'Exit'", nullptr},
        {"dialog.'&Both'", ampersand},
        {"dialog.'Check'", check},
        {"dialog.'Apply'", quotedName},
        {"dialog.'Plain'", nullptr},
    });
}

TEST(NameResolution, APartialMatchInOneWindowGoesOnToTheNext) {
    auto first = makeWindow("twinWindow");
    QWidget* inFirst = addChild(first.get(), "onlyInFirst");
    auto second = makeWindow("twinWindow");
    QWidget* inSecond = addChild(second.get(), "onlyInSecond");
    // Whichever window the list gives first, one of the two names matches only partly there.
    expectResolutions({{"twinWindow.onlyInFirst", inFirst},
                       {"twinWindow.onlyInSecond", inSecond},
                       {"twinWindow.nowhere", nullptr}});
}

TEST(NameResolution, TheEmptyNameGivesTheFirstTopLevelWidget) {
    auto window = makeWindow("someWindow");
    const QWidgetList topLevels = QApplication::topLevelWidgets();
    ASSERT_FALSE(topLevels.isEmpty());
    EXPECT_EQ(fullyResolveNameToWidget(""), topLevels.first());
    EXPECT_EQ(fullyResolveNameToWidget(QString()), topLevels.first());
}

TEST(NameResolution, ADeletedWidgetIsNoLongerFound) {
    auto window = makeWindow("main");
    QWidget* child = addChild(window.get(), "child");
    ASSERT_EQ(fullyResolveNameToWidget("main.child"), child);
    delete child;
    EXPECT_EQ(fullyResolveNameToWidget("main.child"), nullptr);
    window.reset();
    EXPECT_EQ(fullyResolveNameToWidget("main"), nullptr);
}

// Resolves on a worker thread so that a name that never finishes resolving fails the run with a
// message instead of hanging it. The widgets are not touched meanwhile.
QWidget* resolveWithinTenSeconds(const QString& name) {
    auto promise = std::make_shared<std::promise<QWidget*>>();
    std::future<QWidget*> result = promise->get_future();
    std::thread([promise, name] { promise->set_value(fullyResolveNameToWidget(name)); }).detach();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        std::fprintf(stderr, "resolving \"%s\" did not finish within 10 s\n", qPrintable(name));
        std::_Exit(1);
    }
    return result.get();
}

// Widgets without an object name are what an empty node would match over and over.
TEST(NameResolution, NamesWithAnEmptyNodeResolveToNothing) {
    auto unnamed = makeWindow("");
    QWidget* b = addChild(unnamed.get(), "b");
    auto window = makeWindow("a");
    QWidget* unnamedChild = addChild(window.get(), "");
    QWidget* bBelowA = addChild(unnamedChild, "b");
    // Found from whichever of the two windows the list gives first.
    QWidget* anyB = resolveWithinTenSeconds("b");
    ASSERT_TRUE(anyB == b || anyB == bBelowA);
    ASSERT_EQ(resolveWithinTenSeconds("a.b"), bBelowA);
    ASSERT_EQ(resolveWithinTenSeconds("a"), window.get());
    for (const char* name : {".b", "a..b", "a.", ".", "..", "a.b.", ".a"})
        EXPECT_EQ(resolveWithinTenSeconds(name), nullptr) << "name " << name;
}

} // namespace
