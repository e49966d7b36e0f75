// The inspector's names on fixed and generated widget trees: every name resolves back to its
// widget under both look-ups, no shorter name exists (checked by trying every shorter one), a
// unique object name is the whole name, and an unnameable widget gives null and a reason.
#include <Vel_FailureReason.h>
#include <Vel_Inspector.h>
#include <Vel_NameResolution.h>
#include <Vel_WidgetAddressing.h>

#include <Rox_WindowOrder.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <tuple>
#include <vector>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Vel_Toolkit::fullyResolveNameToWidget;
using Vel_Toolkit::hierarchyNameOf;

QWidget* addWidget(QWidget* parent, const QString& objectName) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    return widget;
}

QPushButton* addButton(QWidget* parent, const QString& text, const QString& objectName = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

std::unique_ptr<QWidget> makeWindow(const QString& objectName) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(objectName);
    return window;
}

// The nodes a widget answers to, as name resolution matches them.
QStringList keysOf(const QWidget* widget) {
    QStringList keys;
    if (!widget->objectName().isEmpty() && !widget->objectName().contains('.'))
        keys << widget->objectName();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QString text = button->text();
        if (text.startsWith('&'))
            text.remove(0, 1);
        const QString node = "'" + text + "'";
        if (!node.contains('.') && !keys.contains(node))
            keys << node;
    }
    return keys;
}

QList<QWidget*> allWidgets() {
    QList<QWidget*> widgets;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->parentWidget())
            continue;
        widgets << top << top->findChildren<QWidget*>();
    }
    return widgets;
}

bool leadsTo(const QString& name, QWidget* widget) {
    if (fullyResolveNameToWidget(name) != widget)
        return false;
    return !widget->isVisible() || Vel_Toolkit::find(name, nullptr).getWidget() == widget;
}

using Cost = std::tuple<int, int, QString>;

Cost costOf(const QString& name) {
    return Cost(name.count('.') + 1, name.size(), name);
}

// The shortest name of up to three nodes that leads to `widget`, found by trying them all: one
// and two nodes made of every node of the application, three of the nodes on its way down
// (every node of a name lands on the target or above it). Null when there is none.
QString shortestByTrial(QWidget* widget, const QStringList& applicationKeys) {
    QStringList chainKeys;
    for (QWidget* w = widget; w; w = w->parentWidget())
        chainKeys << keysOf(w);
    chainKeys.removeDuplicates();
    QString best;
    auto consider = [&](const QString& name) {
        if ((best.isNull() || costOf(name) < costOf(best)) && leadsTo(name, widget))
            best = name;
    };
    for (const QString& a : applicationKeys)
        consider(a);
    if (!best.isNull())
        return best;
    for (const QString& a : applicationKeys)
        for (const QString& b : applicationKeys)
            consider(a + "." + b);
    if (!best.isNull())
        return best;
    for (const QString& a : chainKeys)
        for (const QString& b : chainKeys)
            for (const QString& c : chainKeys)
                consider(a + "." + b + "." + c);
    return best;
}

int answeringCount(const QString& node) {
    int count = 0;
    for (QWidget* widget : allWidgets())
        count += keysOf(widget).contains(node) ? 1 : 0;
    return count;
}

// Whether every node of `name` is an object name or button text of some widget.
bool isKeyPath(const QString& name) {
    QStringList keys;
    for (QWidget* widget : allWidgets())
        keys << keysOf(widget);
    for (const QString& node : name.split('.'))
        if (!keys.contains(node))
            return false;
    return true;
}

struct Tally {
    int named = 0;
    int unnamed = 0;
    int longer = 0;    // names of more than one node
    int selectors = 0; // names with a selector node, where no object-name path exists
};

// Checks every widget of the application; returns what it saw.
Tally checkEveryWidget() {
    QStringList applicationKeys;
    for (QWidget* widget : allWidgets())
        applicationKeys << keysOf(widget);
    applicationKeys.removeDuplicates();
    Tally tally;
    for (QWidget* widget : allWidgets()) {
        QString reason;
        const QString name = hierarchyNameOf(widget, reason);
        const QString trial = shortestByTrial(widget, applicationKeys);
        const QString objectName = widget->objectName();
        SCOPED_TRACE(("widget " + objectName + " " + widget->metaObject()->className() + " named " +
                      (name.isNull() ? QString("<null>") : name))
                         .toStdString());
        if (name.isNull()) {
            ++tally.unnamed;
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_TRUE(reason.contains("setObjectName(\"")) << reason.toStdString();
            EXPECT_TRUE(trial.isNull()) << "yet " << trial.toStdString() << " leads to it";
            continue;
        }
        ++tally.named;
        tally.longer += name.contains('.') ? 1 : 0;
        EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        EXPECT_EQ(fullyResolveNameToWidget(name), widget);
        if (widget->isVisible()) {
            EXPECT_EQ(Vel_Toolkit::find(name, nullptr).getWidget(), widget);
        }
        if (trial.isNull() && !isKeyPath(name)) {
            // No path of object names and button texts leads to it: a selector name does, and
            // only to visible widgets.
            ++tally.selectors;
            EXPECT_TRUE(widget->isVisible());
            EXPECT_TRUE(name.contains('[') || name.contains('{')) << name.toStdString();
        } else if (keysOf(widget).contains(objectName) && answeringCount(objectName) == 1) {
            EXPECT_EQ(name, objectName);
        } else if (name.count('.') < 3 || !trial.isNull()) {
            EXPECT_EQ(name, trial);
        }
    }
    return tally;
}

struct NameCase {
    QWidget* widget;
    const char* expected; // null: no name
};

void expectNames(std::initializer_list<NameCase> cases) {
    for (const NameCase& c : cases) {
        QString reason;
        const QString name = hierarchyNameOf(c.widget, reason);
        if (!c.expected) {
            EXPECT_TRUE(name.isNull()) << "named " << name.toStdString();
            EXPECT_FALSE(reason.isEmpty());
            continue;
        }
        EXPECT_EQ(name, QString(c.expected)) << reason.toStdString();
        EXPECT_EQ(fullyResolveNameToWidget(name), c.widget) << c.expected;
    }
}

TEST(Inspector, NamesakesAtSeveralDepthsGetTheShortestWayAround) {
    auto window = makeWindow("main");
    QWidget* box = addWidget(window.get(), "box");
    QWidget* deepTarget = addWidget(box, "target");
    QWidget* shallowTarget = addWidget(window.get(), "target");
    QWidget* panel = addWidget(window.get(), "panel");
    QWidget* inner = addWidget(panel, "box");
    QWidget* innerTarget = addWidget(inner, "target");
    QWidget* unique = addWidget(inner, "uniqueLeaf");
    window->show();
    expectNames({
        {shallowTarget, "target"},
        {deepTarget, "box.target"},
        {inner, "panel.box"},
        {innerTarget, "panel.target"},
        {unique, "uniqueLeaf"},
        {box, "box"},
        {window.get(), "main"},
    });
}

TEST(Inspector, AUniqueObjectNameIsTheWholeNameEvenBesideAShorterButtonText) {
    auto window = makeWindow("main");
    QPushButton* apply = addButton(window.get(), "&Apply", "applyChangesButton");
    QPushButton* saveAs = addButton(window.get(), "Save &As");
    QPushButton* exit = addButton(window.get(), "E&xit");
    QPushButton* doubled = addButton(window.get(), "A&&B");
    window->show();
    expectNames({
        {apply, "applyChangesButton"},
        {saveAs, "'Save &As'"},
        {exit, "'E&xit'"},
        {doubled, "'A&&B'"},
    });
}

TEST(Inspector, AButtonTextTheWidgetAnswersToAsAnObjectNameIsOneNode) {
    auto window = makeWindow("main");
    QWidget* impostor = addWidget(window.get(), "'OK'");
    QPushButton* ok = addButton(addWidget(window.get(), "buttons"), "&OK");
    window->show();
    // The widget whose object name is literally 'OK' comes first breadth-first.
    expectNames({{impostor, "'OK'"}, {ok, "buttons.'OK'"}});
}

TEST(Inspector, AHiddenNamesakeStillTakesTheNameFirst) {
    auto window = makeWindow("main");
    QWidget* closed = addWidget(window.get(), "page");
    QWidget* hiddenButton = addButton(closed, "&Apply");
    QWidget* open = addWidget(window.get(), "openPage");
    QWidget* visibleButton = addButton(open, "&Apply");
    window->show();
    closed->hide();
    expectNames({{hiddenButton, "'Apply'"}, {visibleButton, "openPage.'Apply'"}});
}

TEST(Inspector, WindowsOfOneNameAreToldApartOnlyBelowThem) {
    auto first = makeWindow("Dialog");
    QWidget* firstOk = addButton(first.get(), "OK");
    auto second = makeWindow("Dialog");
    QWidget* secondOk = addButton(second.get(), "OK");
    auto third = makeWindow("Dialog");
    QWidget* extra = addWidget(third.get(), "extra");
    QWidget* thirdOk = addButton(extra, "OK");
    for (QWidget* w : {first.get(), second.get(), third.get()})
        w->show();
    // The window name resolution tries first owns "Dialog" and 'OK'; of the two windows alike,
    // the later one cannot be told apart at all.
    const QWidgetList order = Rox_WindowOrder::topLevelWidgets();
    auto before = [&](QWidget* a, QWidget* b) { return order.indexOf(a) < order.indexOf(b); };
    const bool firstFirst = before(first.get(), second.get());
    QWidget* earlier = firstFirst ? first.get() : second.get();
    QWidget* later = firstFirst ? second.get() : first.get();
    QWidget* earlierOk = firstFirst ? firstOk : secondOk;
    QWidget* laterOk = firstFirst ? secondOk : firstOk;
    expectNames({{extra, "extra"}, {later, nullptr}, {laterOk, nullptr}});
    if (before(third.get(), earlier)) {
        expectNames(
            {{third.get(), "Dialog"}, {thirdOk, "'OK'"}, {earlier, nullptr}, {earlierOk, nullptr}});
    } else {
        expectNames({{earlier, "Dialog"}, {earlierOk, "'OK'"}, {thirdOk, "extra.'OK'"}});
    }
    QString reason;
    EXPECT_TRUE(hierarchyNameOf(laterOk, reason).isNull());
    EXPECT_TRUE(reason.contains("reaches another widget first")) << reason.toStdString();
}

TEST(Inspector, ClosedDialogsOfOneNameLeaveTheNamesToTheOpenOne) {
    std::vector<std::unique_ptr<QWidget>> closed;
    for (int i = 0; i < 4; ++i) {
        closed.push_back(makeWindow("Dialog"));
        addButton(closed.back().get(), "&OK");
        closed.back()->show();
        closed.back()->hide();
    }
    auto open = makeWindow("Dialog");
    QWidget* ok = addButton(open.get(), "&OK");
    open->show();
    // Visible windows are tried first, so the open dialog answers to the short names; the
    // closed ones, alike and behind it, to none.
    expectNames({{open.get(), "Dialog"}, {ok, "'OK'"}});
    for (const auto& dialog : closed)
        expectNames({{dialog.get(), nullptr}, {dialog->findChild<QPushButton*>(), nullptr}});
}

TEST(Inspector, AMenuBarActionOfTheSameNameSteersTheFinderAway) {
    auto window = makeWindow("main");
    auto* bar = new QMenuBar(window.get());
    bar->setObjectName("bar");
    bar->addAction("&Tools");
    bar->addAction("&Open...");
    QWidget* panel = addWidget(window.get(), "panel");
    QWidget* tools = addWidget(panel, "Tools");
    QWidget* open = addWidget(panel, "Open");
    window->show();
    // "Tools" alone gives the widget to name resolution but the menu item to the finder.
    ASSERT_EQ(fullyResolveNameToWidget("Tools"), tools);
    ASSERT_NE(Vel_Toolkit::find("Tools", nullptr).getWidget(), tools);
    expectNames({{tools, "panel.Tools"}, {open, "panel.Open"}});
    // Hidden, only name resolution has to agree.
    window->hide();
    expectNames({{tools, "Tools"}, {open, "Open"}});
}

TEST(Inspector, UnnameableWidgetsSayWhyAndWhichNameToSet) {
    auto window = makeWindow("a");
    QWidget* anonymous = new QWidget(window.get());
    QWidget* dotted = addWidget(window.get(), "settings.panel");
    QWidget* sameAsWindow = addWidget(window.get(), "a");
    addWidget(window.get(), "widget"); // the first suggestion is taken
    window->show();
    // Hidden, no selector reaches them either.
    for (QWidget* widget : {anonymous, dotted, sameAsWindow})
        widget->hide();
    struct ReasonCase {
        QWidget* widget;
        const char* says;
    };
    for (const ReasonCase& c : std::initializer_list<ReasonCase>{
             {anonymous, "has no object name and is not a button"},
             {anonymous, "setObjectName(\"widget2\")"},
             {dotted, "holds a \".\""},
             {sameAsWindow, "reaches another widget first (\"a\" gives QWidget \"a\")"},
             {nullptr, "no widget was given"},
         }) {
        QString reason;
        EXPECT_TRUE(hierarchyNameOf(c.widget, reason).isNull());
        EXPECT_TRUE(reason.contains(c.says)) << reason.toStdString();
        EXPECT_EQ(Vel_Toolkit::lastFailureReason(), reason);
    }
    EXPECT_EQ(hierarchyNameOf(window.get()), "a");
    EXPECT_TRUE(Vel_Toolkit::lastFailureReason().isEmpty());
}

TEST(Inspector, WidgetsWithoutAnObjectNamePathGetSelectorNamesStableOnesFirst) {
    auto window = makeWindow("main");
    auto* label = new QLabel("&User name:", window.get());
    auto* user = new QLineEdit(window.get());
    label->setBuddy(user);
    auto* search = new QLineEdit(window.get());
    search->setPlaceholderText("Search");
    auto* file = new QLineEdit(window.get());
    file->setToolTip("notes.txt");
    auto* plain = new QLineEdit(window.get());
    auto* hidden = new QLineEdit(window.get());
    hidden->hide();
    window->show();
    expectNames({
        {user, "QLineEdit{label='User name'}"},
        {search, "QLineEdit{placeholderText=Search}"},
        {file, "QLineEdit{toolTip~=notes}"}, // a full stop cut out, matched as a part
        {plain, "main.QLineEdit[3]"},        // an index only when no property tells it apart
        {label, "QLabel{text='&User name:'}"},
        {hidden, nullptr}, // selectors name visible widgets only
    });
    // A widget that no selector reaches either says which selector was tried: here an object
    // name that reads like a selector takes every one of them first.
    auto other = makeWindow("other");
    addWidget(other.get(), "QLineEdit[0]");
    auto* unreachable = new QLineEdit(other.get());
    other->show();
    QString reason;
    EXPECT_TRUE(Vel_Toolkit::hierarchyNameOf(unreachable, reason).isNull());
    EXPECT_TRUE(reason.contains("setObjectName(")) << reason.toStdString();
    EXPECT_TRUE(reason.contains("no selector name leads back to it either (tried "
                                "\"other.QLineEdit[0]\")"))
        << reason.toStdString();
}

TEST(Inspector, TheReservedNameIsNeverGiven) {
    auto window = makeWindow("main");
    QWidget* impostor = addWidget(window.get(), "ShotlistDirtyIndicator_internal");
    window->show();
    expectNames({{impostor, "main.ShotlistDirtyIndicator_internal"}});
}

// Random trees: namesakes at several depths, buttons with "&", hidden widgets and windows,
// several windows of one name, names with ".", widgets without names.
std::vector<std::unique_ptr<QWidget>> generateApplication(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](const std::vector<QString>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const std::vector<QString> windowNames = {"Dialog", "Dialog", "main", "a"};
    const std::vector<QString> names = {"",       "",  "panel",  "box",         "ok",
                                        "target", "a", "Dialog", "dotted.name", "'OK'"};
    const std::vector<QString> texts = {"&Apply", "Save &As", "OK",    "&OK",
                                        "E&xit",  "A&&B",     "Apply", "a.b"};
    std::vector<std::unique_ptr<QWidget>> windows;
    const int windowCount = 2 + std::uniform_int_distribution<int>(0, 2)(random);
    for (int w = 0; w < windowCount; ++w) {
        windows.push_back(makeWindow(pick(windowNames)));
        std::vector<std::pair<QWidget*, int>> open = {{windows.back().get(), 0}};
        while (!open.empty()) {
            const auto [parent, depth] = open.back();
            open.pop_back();
            const int children = depth >= 4 ? 0 : std::uniform_int_distribution<int>(0, 3)(random);
            for (int c = 0; c < children; ++c) {
                QWidget* child = chance(35) ? addButton(parent, pick(texts), pick(names))
                                            : addWidget(parent, pick(names));
                if (chance(10))
                    child->setVisible(false);
                open.emplace_back(child, depth + 1);
            }
        }
        if (!chance(20))
            windows.back()->show();
    }
    return windows;
}

TEST(Inspector, OnGeneratedTreesEveryNameLeadsBackAndNoShorterOneExists) {
    Tally total;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto windows = generateApplication(seed);
        const Tally tally = checkEveryWidget();
        total.named += tally.named;
        total.unnamed += tally.unnamed;
        total.longer += tally.longer;
        total.selectors += tally.selectors;
    }
    std::printf("named %d (%d by selectors), unnamed %d, of more than one node %d\n", total.named,
                total.selectors, total.unnamed, total.longer);
    // The trees must show every kind of answer, or the check above proves little.
    EXPECT_GT(total.named, 100);
    EXPECT_GT(total.unnamed, 20);
    EXPECT_GT(total.longer, 20);
    EXPECT_GT(total.selectors, 20);
}

TEST(Inspector, TheWidgetTreeNamesEveryWidgetAsHierarchyNameOfDoes) {
    auto window = makeWindow("main");
    window->setGeometry(10, 20, 300, 200);
    QPushButton* ok = addButton(addWidget(window.get(), "buttons"), "&OK");
    QWidget* anonymous = new QWidget(window.get());
    auto dialog = std::make_unique<QWidget>(window.get(), Qt::Window);
    dialog->setObjectName("child window");
    window->show();
    ok->setEnabled(false);
    anonymous->hide();
    const QList<Vel_Toolkit::Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const Vel_Toolkit::Vel_WidgetTreeNode* mainNode = nullptr;
    int windows = 0;
    for (const auto& node : tree) {
        windows += node.objectName == "child window" ? 1 : 0;
        if (node.objectName == "main")
            mainNode = &node;
    }
    ASSERT_TRUE(mainNode);
    EXPECT_EQ(windows, 1) << "a child window is listed once, as a window of its own";
    EXPECT_EQ(mainNode->hierarchyName, "main");
    ASSERT_EQ(mainNode->children.size(), 2) << "the child window is not among its children";
    const auto& buttons = mainNode->children.at(0);
    ASSERT_EQ(buttons.children.size(), 1);
    const auto& okNode = buttons.children.at(0);
    EXPECT_EQ(okNode.className, "QPushButton");
    EXPECT_TRUE(okNode.isButton);
    EXPECT_EQ(okNode.buttonText, "&OK");
    EXPECT_EQ(okNode.hierarchyName, hierarchyNameOf(ok));
    EXPECT_EQ(okNode.hierarchyName, "'OK'");
    EXPECT_FALSE(okNode.enabled);
    EXPECT_TRUE(okNode.visible);
    EXPECT_EQ(okNode.screenGeometry.topLeft(), ok->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(okNode.screenGeometry.size(), ok->size());
    const auto& anonymousNode = mainNode->children.at(1);
    EXPECT_TRUE(anonymousNode.hierarchyName.isNull());
    EXPECT_TRUE(anonymousNode.unnamedReason.contains("no object name"));
    EXPECT_FALSE(anonymousNode.visible);

    const QVariantList data = Vel_Toolkit::widgetTreeData();
    bool sawOk = false;
    std::function<void(const QVariantList&)> walk = [&](const QVariantList& nodes) {
        for (const QVariant& v : nodes) {
            const QVariantMap m = v.toMap();
            if (m.value("name").toString() == "'OK'") {
                sawOk = true;
                EXPECT_EQ(m.value("buttonText").toString(), "&OK");
                EXPECT_EQ(m.value("geometry").toMap().value("width").toInt(), ok->width());
                EXPECT_FALSE(m.value("enabled").toBool());
            }
            walk(m.value("children").toList());
        }
    };
    walk(data);
    EXPECT_TRUE(sawOk);
}

TEST(Inspector, ABadBoundForPickingIsRefusedAtOnce) {
    for (int bound : {-1, Vel_Toolkit::kMaxPickTimeoutMs + 1}) {
        QString reason;
        EXPECT_TRUE(Vel_Toolkit::pickWidget(bound, reason).isNull());
        EXPECT_TRUE(reason.contains("outside")) << reason.toStdString();
    }
    QString reason;
    EXPECT_TRUE(Vel_Toolkit::pickWidget(0, reason).isNull());
    EXPECT_TRUE(reason.contains("no mouse button was pressed")) << reason.toStdString();
}

} // namespace
