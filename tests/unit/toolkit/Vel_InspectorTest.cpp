// The inspector's names on fixed and generated widget trees: every name resolves back to its
// widget under both look-ups, no shorter name exists (checked by trying every shorter one), a
// unique object name is the whole name, and an unnameable widget gives null and a reason. The
// items of views and menus, each name resolved back by the name engine, bounded per view.
#include <Vel_FailureReason.h>
#include <Vel_Inspector.h>
#include <Vel_Menus.h>
#include <Vel_NameResolution.h>
#include <Vel_WidgetAddressing.h>

#include <Rox_ActionMatching.h>
#include <Rox_ItemNodes.h>
#include <Rox_NameEngine.h>
#include <Rox_WindowOrder.h>

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
        {plain, "QLineEdit[3]"}, // an index only when no property tells it apart, shortest first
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
                                "\"QLineEdit[0]\")"))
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

// ---- Items ---------------------------------------------------------------------------------

using Vel_Toolkit::Vel_InspectedItem;
using Vel_Toolkit::Vel_WidgetTreeNode;

const Vel_WidgetTreeNode* nodeNamed(const QList<Vel_WidgetTreeNode>& nodes, const QString& name) {
    for (const auto& node : nodes) {
        if (node.hierarchyName == name)
            return &node;
        if (const Vel_WidgetTreeNode* found = nodeNamed(node.children, name))
            return found;
    }
    return nullptr;
}

// The items below a node as lines "kind|text|name" (an unnamed item "kind|text|-"), children
// indented by two spaces, a count left out as "+n".
void itemLines(const QList<Vel_InspectedItem>& items, int leftOut, const QString& indent,
               QStringList& lines) {
    for (const auto& item : items) {
        lines << indent + item.kind + "|" + item.text + "|" +
                     (item.name.isNull() ? QString("-") : item.name);
        itemLines(item.children, item.childrenLeftOut, indent + "  ", lines);
    }
    if (leftOut > 0)
        lines << indent + "+" + QString::number(leftOut);
}

QStringList itemLinesOf(const Vel_WidgetTreeNode* node) {
    QStringList lines;
    if (node)
        itemLines(node->items, node->itemsLeftOut, QString(), lines);
    return lines;
}

Rox_NameEngine::Result resolveItem(const QString& name, bool finder) {
    Rox_NameEngine::Settings settings = Rox_NameEngine::resolverSettings();
    settings.items = true;
    return Rox_NameEngine::resolve(Rox_NameEngine::parse(name, true), nullptr,
                                   finder ? Rox_NameEngine::finderSettings() : settings);
}

const char* kindOf(Rox_ItemNodes::Kind kind) {
    switch (kind) {
    case Rox_ItemNodes::Kind::ListItem:
        return "list item";
    case Rox_ItemNodes::Kind::TreeItem:
        return "tree item";
    case Rox_ItemNodes::Kind::TableRow:
        return "table row";
    case Rox_ItemNodes::Kind::TableCell:
        return "table cell";
    case Rox_ItemNodes::Kind::Tab:
        return "tab";
    case Rox_ItemNodes::Kind::ComboEntry:
        return "combo entry";
    default:
        return "none";
    }
}

// Where an item sits: its row (a tab's index) and column, and its parents' rows, outermost
// first; what the inspector listed at that place must be what its name resolves to.
QString placeOf(const Rox_ItemNodes::Item& item) {
    if (item.kind == Rox_ItemNodes::Kind::Tab)
        return QString::number(item.tab);
    QString place = QString("%1,%2").arg(item.index.row()).arg(item.index.column());
    for (QModelIndex up = item.index.parent(); up.isValid(); up = up.parent())
        place = QString::number(up.row()) + "/" + place;
    return place;
}

// Resolves every listed name of a view's items with both look-ups (the finder only for a shown
// view) and checks it gives an item of the listed kind and text, at the place the listing order
// says: each level's items in order, hidden rows skipped. Returns how many it checked.
int expectItemsLeadBack(const QList<Vel_InspectedItem>& items, QWidget* holder, bool shown) {
    int checked = 0;
    QSet<QString> places;
    std::function<void(const QList<Vel_InspectedItem>&)> walk = [&](const auto& level) {
        for (const Vel_InspectedItem& item : level) {
            walk(item.children);
            if (item.name.isNull()) {
                EXPECT_FALSE(item.unnamedReason.isEmpty()) << item.text.toStdString();
                continue;
            }
            EXPECT_TRUE(item.unnamedReason.isEmpty()) << item.unnamedReason.toStdString();
            for (const bool finder : {false, true}) {
                if (finder && !shown)
                    continue;
                const Rox_NameEngine::Result back = resolveItem(item.name, finder);
                ASSERT_EQ(back.kind, Rox_NameEngine::Result::Item)
                    << item.name.toStdString() << (finder ? " (finder)" : "");
                EXPECT_EQ(back.item.holder, holder) << item.name.toStdString();
                EXPECT_EQ(kindOf(back.item.kind), item.kind) << item.name.toStdString();
                EXPECT_EQ(Rox_ItemNodes::itemText(back.item), item.text) << item.name.toStdString();
                if (!finder) {
                    const QString place = placeOf(back.item) + "|" + item.kind;
                    EXPECT_FALSE(places.contains(place))
                        << "two names lead to one item: " << item.name.toStdString();
                    places.insert(place);
                }
            }
            ++checked;
        }
    };
    walk(items);
    return checked;
}

class InspectorItems : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QMainWindow>();
        window->setObjectName("itemsWindow");
        window->resize(700, 900);
        auto* central = new QWidget;
        central->setObjectName("central");
        window->setCentralWidget(central);
        auto* layout = new QVBoxLayout(central);

        clips = new QListWidget;
        clips->setObjectName("clips");
        clips->addItems({"Clip A", "Clip B", "Clip A", "v1.2 notes", "", "#1", "Hidden"});
        clips->setRowHidden(6, true);
        layout->addWidget(clips);

        groups = new QTreeWidget;
        groups->setObjectName("groups");
        auto* root = new QTreeWidgetItem(groups, {"Root"});
        new QTreeWidgetItem(root, {"Banking"});
        auto* mail = new QTreeWidgetItem(root, {"Mail"});
        new QTreeWidgetItem(mail, {"Inbox"});
        new QTreeWidgetItem(mail, {"Inbox"});
        new QTreeWidgetItem(groups, {"Banking"});
        layout->addWidget(groups);

        entries = new QTableWidget(3, 2);
        entries->setObjectName("entries");
        entries->setHorizontalHeaderLabels({"Title", "User.Name"});
        const char* cells[3][2] = {{"MyBank", "alice"}, {"Mail", "bob"}, {"Mail", "eve"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                entries->setItem(r, c, new QTableWidgetItem(cells[r][c]));
        layout->addWidget(entries);

        pages = new QTabWidget;
        pages->setObjectName("pages");
        pages->addTab(new QWidget, "&General");
        pages->addTab(new QWidget, "Advanced");
        pages->addTab(new QWidget, "Advanced");
        layout->addWidget(pages);

        mode = new QComboBox;
        mode->setObjectName("mode");
        mode->addItems({"Fast", "Slow", "Fast"});
        layout->addWidget(mode);

        // The bar has no name of its own: menuBarSelect goes by the main window.
        QMenu* file = window->menuBar()->addMenu("&File");
        file->addAction("&Open...");
        file->addSeparator();
        file->addAction("Save")->setEnabled(false);
        file->addAction("Secret")->setVisible(false);
        QMenu* edit = window->menuBar()->addMenu("&Edit");
        QMenu* find = edit->addMenu("&Find");
        find->addAction("&Next");
        find->addAction("Previous");
        edit->addAction("v2.0 upgrade")->setObjectName("upgrade");
        edit->addAction("a.b"); // no node picks it

        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> window;
    QListWidget* clips = nullptr;
    QTreeWidget* groups = nullptr;
    QTableWidget* entries = nullptr;
    QTabWidget* pages = nullptr;
    QComboBox* mode = nullptr;
};

TEST_F(InspectorItems, EachViewListsItsItemsByNamesThatLeadBack) {
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const struct {
        QWidget* widget;
        QWidget* holder;
        QStringList lines;
    } cases[] = {
        // A repeat and a text that reads as a position go by their positions; a full stop is
        // cut out of a text test; an empty text has a position only; a hidden row is not there.
        {clips,
         clips,
         {"list item|Clip A|clips.Clip A", "list item|Clip B|clips.Clip B",
          "list item|Clip A|clips.#2", "list item|v1.2 notes|clips.{text~='2 notes'}",
          "list item||clips.#4", "list item|#1|clips.#5"}},
        // Children nested below their parents, a repeated child by its position among them.
        {groups,
         groups,
         {"tree item|Root|groups.Root", "  tree item|Banking|groups.Root.Banking",
          "  tree item|Mail|groups.Root.Mail", "    tree item|Inbox|groups.Root.Mail.Inbox",
          "    tree item|Inbox|groups.Root.Mail.#1", "tree item|Banking|groups.Banking"}},
        // Rows by their first shown cell, cells below them by their headers (one with a full
        // stop by a text test on its first longest part).
        {entries,
         entries,
         {"table row|MyBank|entries.MyBank", "  table cell|MyBank|entries.MyBank.Title",
          "  table cell|alice|entries.MyBank.{text~='User'}", "table row|Mail|entries.Mail",
          "  table cell|Mail|entries.Mail.Title", "  table cell|bob|entries.Mail.{text~='User'}",
          "table row|Mail|entries.#2", "  table cell|Mail|entries.#2.Title",
          "  table cell|eve|entries.#2.{text~='User'}"}},
        // Tabs by their text without the "&", under the tab widget, not under its bar.
        {pages,
         pages->tabBar(),
         {"tab|General|pages.General", "tab|Advanced|pages.Advanced", "tab|Advanced|pages.#2"}},
        {mode,
         mode,
         {"combo entry|Fast|mode.Fast", "combo entry|Slow|mode.Slow", "combo entry|Fast|mode.#2"}},
    };
    for (const auto& c : cases) {
        const QString name = hierarchyNameOf(c.widget);
        SCOPED_TRACE(name.toStdString());
        const Vel_WidgetTreeNode* node = nodeNamed(tree, name);
        ASSERT_TRUE(node);
        EXPECT_EQ(itemLinesOf(node), c.lines);
        EXPECT_EQ(node->itemsLeftOut, 0);
        EXPECT_TRUE(node->menuBarName.isNull());
        EXPECT_EQ(expectItemsLeadBack(node->items, c.holder, true), c.lines.size());
    }
    // The tab bar and the combo box's popup view list nothing of their own.
    std::function<void(const QList<Vel_WidgetTreeNode>&)> noRepeats = [&](const auto& nodes) {
        for (const auto& node : nodes) {
            if (node.className == "QTabBar" || node.className == "QComboBoxListView") {
                EXPECT_TRUE(node.items.isEmpty()) << node.className.toStdString();
            }
            noRepeats(node.children);
        }
    };
    noRepeats(tree);
}

TEST_F(InspectorItems, AMenuBarListsItsItemsAsThePathsMenuBarSelectTakes) {
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const QString barName = hierarchyNameOf(window->menuBar());
    const Vel_WidgetTreeNode* bar = nodeNamed(tree, barName);
    ASSERT_TRUE(bar) << barName.toStdString();
    EXPECT_EQ(bar->menuBarName, barName);
    EXPECT_EQ(Vel_Toolkit::Detail::menuBarOf(fullyResolveNameToWidget(bar->menuBarName)),
              window->menuBar());
    // Separators and hidden items are not there; a disabled one is; a submenu is nested; an
    // ellipsis is left out of the path, a text with a full stop goes by its object name.
    const QStringList lines = {"menu item|File|File",
                               "  menu item|Open...|File.Open",
                               "  menu item|Save|File.Save",
                               "menu item|Edit|Edit",
                               "  menu item|Find|Edit.Find",
                               "    menu item|Next|Edit.Find.Next",
                               "    menu item|Previous|Edit.Find.Previous",
                               "  menu item|v2.0 upgrade|Edit.upgrade",
                               "  menu item|a.b|-"};
    EXPECT_EQ(itemLinesOf(bar), lines);
    // A menu window lists its items by the same paths from the bar.
    int findMenus = 0;
    for (const auto& top : tree) {
        if (top.className == "QMenu" && top.items.size() == 2 && top.items.at(0).text == "Next") {
            ++findMenus;
            EXPECT_EQ(top.menuBarName, bar->menuBarName);
            EXPECT_EQ(itemLinesOf(&top), lines.mid(5, 2).replaceInStrings("    ", ""));
        }
    }
    EXPECT_EQ(findMenus, 1);
    std::function<void(const QList<Vel_InspectedItem>&)> walk = [&](const auto& items) {
        for (const auto& item : items) {
            walk(item.children);
            if (item.name.isNull()) {
                EXPECT_TRUE(item.unnamedReason.contains("no text or object name"))
                    << item.unnamedReason.toStdString();
                continue;
            }
            QAction* action =
                Rox_ActionMatching::findActionByPath(window->menuBar()->actions(), item.name);
            ASSERT_TRUE(action) << item.name.toStdString();
            EXPECT_EQ(Rox_ActionMatching::textWithoutMnemonic(action->text()), item.text);
        }
    };
    walk(bar->items);
}

TEST_F(InspectorItems, AnUnnamedViewListsItsItemsWithoutNamesAndSaysWhy) {
    auto other = std::make_unique<QWidget>();
    other->setObjectName("other");
    auto* layout = new QVBoxLayout(other.get());
    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget;
        list->setObjectName("twin");
        list->addItem("only");
        list->hide();
        layout->addWidget(list);
    }
    other->show();
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    int unnamed = 0;
    std::function<void(const QList<Vel_WidgetTreeNode>&)> walk = [&](const auto& nodes) {
        for (const auto& node : nodes) {
            if (node.objectName == "twin" && node.hierarchyName.isNull()) {
                ++unnamed;
                ASSERT_EQ(node.items.size(), 1);
                EXPECT_TRUE(node.items.at(0).name.isNull());
                EXPECT_TRUE(node.items.at(0).unnamedReason.startsWith("the widget has no name"))
                    << node.items.at(0).unnamedReason.toStdString();
            }
            walk(node.children);
        }
    };
    walk(tree);
    EXPECT_EQ(unnamed, 1) << "the first twin has a name, the second none";
}

// Rows handed out ten at a time as a view asks for more; the inspector never asks.
class LazyRows : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : fetched;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        return index.row() == 1 ? QString("Row 0") : QString("Row %1").arg(index.row());
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && fetched < 1000;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (parent.isValid())
            return;
        beginInsertRows(QModelIndex(), fetched, fetched + 9);
        fetched += 10;
        endInsertRows();
    }
    int fetched = 0;
};

TEST_F(InspectorItems, ALazyModelIsNeverAskedForMoreRows) {
    LazyRows rows;
    auto* lazy = new QListView(window->centralWidget());
    lazy->setObjectName("lazy");
    lazy->setModel(&rows);
    window->centralWidget()->layout()->addWidget(lazy);
    lazy->show();
    QApplication::processEvents();
    const int fetched = rows.fetched;
    ASSERT_GT(fetched, 1);
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const Vel_WidgetTreeNode* node = nodeNamed(tree, "lazy");
    ASSERT_TRUE(node);
    EXPECT_EQ(rows.fetched, fetched);
    ASSERT_EQ(node->items.size(), fetched);
    EXPECT_EQ(node->items.at(0).name, "lazy.Row 0");
    // The repeat has only its position, and a search for it would read to the end and fetch.
    EXPECT_TRUE(node->items.at(1).name.isNull());
    EXPECT_TRUE(node->items.at(1).unnamedReason.contains("fetches more rows"))
        << node->items.at(1).unnamedReason.toStdString();
    EXPECT_EQ(node->items.at(2).name, "lazy.Row 2");
}

// A window of its own holding `view`, shown; widgetTree timed over the whole application and
// the time printed (a figure to read, not a bound: bench/ compares it with a peer).
struct TimedView {
    std::unique_ptr<QWidget> window;
    QList<Vel_WidgetTreeNode> tree;
    const Vel_WidgetTreeNode* node = nullptr;

    TimedView(QWidget* view, const char* what) : window(std::make_unique<QWidget>()) {
        window->setObjectName("big");
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(view);
        window->show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        tree = Vel_Toolkit::widgetTree();
        std::printf("widgetTree with %s: %lld ms\n", what, static_cast<long long>(timer.elapsed()));
        node = nodeNamed(tree, view->objectName());
    }
};

TEST_F(InspectorItems, AThousandRowViewIsNamedWithinItsBoundTheRestCounted) {
    constexpr int kBound = Vel_Toolkit::kMaxInspectedItemsPerView;
    constexpr int kOver = 7;
    {
        auto* list = new QListWidget;
        list->setObjectName("bigList");
        for (int row = 0; row < kBound + kOver; ++row)
            list->addItem(QString("Row %1").arg(row));
        const TimedView timed(list, "a 1,007-row list");
        ASSERT_TRUE(timed.node);
        EXPECT_EQ(timed.node->items.size(), kBound);
        EXPECT_EQ(timed.node->itemsLeftOut, kOver);
        EXPECT_EQ(timed.node->items.last().name, QString("bigList.Row %1").arg(kBound - 1));
        EXPECT_EQ(expectItemsLeadBack(timed.node->items, list, true), kBound);
    }
    {
        // Every text the same: each row by its position, a search for which reads every row.
        auto* list = new QListWidget;
        list->setObjectName("sameList");
        for (int row = 0; row < kBound; ++row)
            list->addItem(QStringLiteral("same"));
        const TimedView timed(list, "a 1,000-row list of one text");
        ASSERT_TRUE(timed.node);
        ASSERT_EQ(timed.node->items.size(), kBound);
        EXPECT_EQ(timed.node->items.at(0).name, "sameList.same");
        EXPECT_EQ(timed.node->items.at(999).name, "sameList.#999");
        EXPECT_EQ(expectItemsLeadBack(timed.node->items, list, true), kBound);
    }
    {
        auto* table = new QTableWidget(kBound, 3);
        table->setObjectName("bigTable");
        table->setHorizontalHeaderLabels({"Id", "Title", "Owner"});
        for (int row = 0; row < table->rowCount(); ++row) {
            table->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
            table->setItem(row, 1, new QTableWidgetItem(QString("Entry %1").arg(row % 10)));
            table->setItem(row, 2, new QTableWidgetItem("me"));
        }
        const TimedView timed(table, "a 1,000-row table of 3 columns");
        ASSERT_TRUE(timed.node);
        const auto& rows = timed.node->items;
        EXPECT_EQ(rows.size(), kBound);
        EXPECT_EQ(timed.node->itemsLeftOut, 0);
        EXPECT_EQ(rows.at(17).name, "bigTable.17");
        ASSERT_EQ(rows.at(17).children.size(), 3);
        EXPECT_EQ(rows.at(17).children.at(1).name, "bigTable.17.Title");
        EXPECT_EQ(rows.at(17).children.at(1).text, "Entry 7");
        EXPECT_EQ(expectItemsLeadBack(rows, table, true), kBound * 4);
    }
    {
        // Children past the bound are counted where they were left out.
        auto* tree = new QTreeWidget;
        tree->setObjectName("bigTree");
        for (int top = 0; top < 3; ++top) {
            auto* item = new QTreeWidgetItem(tree, {QString("Top %1").arg(top)});
            for (int child = 0; child < kBound / 2; ++child)
                new QTreeWidgetItem(item, {QString("Child %1").arg(child)});
        }
        const TimedView timed(tree, "a tree of 3 items of 500 children");
        ASSERT_TRUE(timed.node);
        const auto& tops = timed.node->items;
        // Top 0 and its children, Top 1 and the children that fit; Top 2 is left out whole.
        ASSERT_EQ(tops.size(), 2);
        EXPECT_EQ(timed.node->itemsLeftOut, 1);
        EXPECT_EQ(tops.at(0).children.size(), kBound / 2);
        EXPECT_EQ(tops.at(0).childrenLeftOut, 0);
        const int fitting = kBound - 2 - kBound / 2;
        EXPECT_EQ(tops.at(1).children.size(), fitting);
        EXPECT_EQ(tops.at(1).childrenLeftOut, kBound / 2 - fitting);
        EXPECT_EQ(tops.at(1).children.last().name,
                  QString("bigTree.Top 1.Child %1").arg(fitting - 1));
        EXPECT_EQ(expectItemsLeadBack(tops, tree, true), kBound);
    }
}

TEST_F(InspectorItems, TheTreeDataCarriesTheItems) {
    const QVariantList data = Vel_Toolkit::widgetTreeData();
    QVariantMap entriesData;
    QVariantMap barData;
    std::function<void(const QVariantList&)> walk = [&](const QVariantList& nodes) {
        for (const QVariant& v : nodes) {
            const QVariantMap m = v.toMap();
            EXPECT_TRUE(m.contains("items") && m.contains("itemsLeftOut") && m.contains("menuBar"));
            if (m.value("name").toString() == "entries")
                entriesData = m;
            if (m.value("class").toString() == "QMenuBar")
                barData = m;
            walk(m.value("children").toList());
        }
    };
    walk(data);
    const QVariantList rows = entriesData.value("items").toList();
    ASSERT_EQ(rows.size(), 3);
    const QVariantMap third = rows.at(2).toMap();
    EXPECT_EQ(third.value("kind").toString(), "table row");
    EXPECT_EQ(third.value("text").toString(), "Mail");
    EXPECT_EQ(third.value("name").toString(), "entries.#2");
    EXPECT_EQ(third.value("reason").toString(), "");
    EXPECT_EQ(third.value("itemsLeftOut").toInt(), 0);
    EXPECT_EQ(third.value("children").toList().at(1).toMap().value("name").toString(),
              "entries.#2.{text~='User'}");
    EXPECT_EQ(entriesData.value("itemsLeftOut").toInt(), 0);
    EXPECT_TRUE(entriesData.value("menuBar").isNull());
    EXPECT_EQ(barData.value("menuBar").toString(), hierarchyNameOf(window->menuBar()));
    const QVariantList edit =
        barData.value("items").toList().at(1).toMap().value("children").toList();
    EXPECT_TRUE(edit.at(2).toMap().value("name").isNull());
    EXPECT_FALSE(edit.at(2).toMap().value("reason").toString().isEmpty());
}

// Values a program changes as it runs name a widget only when nothing else reaches it, and then
// the reason says so; Qt's own object names are never a node.
TEST(Inspector, ValuesTheProgramChangesNameAWidgetOnlyWhenNothingElseReachesIt) {
    auto window = makeWindow("form");
    auto* layout = new QVBoxLayout(window.get());
    auto* label = new QLabel(QString("File: MPEG 1 Layer 3 %1 0:02").arg(QChar(0x2026)));
    auto* file = new QLineEdit;
    label->setBuddy(file);
    auto* rate = new QPushButton("0 KiB/s] (0 B)");
    auto* combo = new QComboBox;
    combo->setToolTip("<html><body><p>Choose the <b>format</b></p>\n<p>of the tag</p></body>");
    auto* empty = new QPushButton("");
    auto* titled = new QWidget;
    titled->setWindowTitle("m2 [modified] - Editor");
    auto* hiddenCount = new QPushButton("Page 2");
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(file),
                       static_cast<QWidget*>(rate), static_cast<QWidget*>(combo),
                       static_cast<QWidget*>(empty), titled, static_cast<QWidget*>(hiddenCount)})
        layout->addWidget(w);
    // A scroll area whose viewport's name is shorter than the area's: a namesake inside it goes
    // by the area.
    auto* left = addWidget(window.get(), "left");
    layout->addWidget(left);
    addWidget(left, "edit");
    auto* area = new QScrollArea;
    area->setObjectName("theLongestScrollAreaName");
    auto* content = new QWidget;
    QWidget* inner = addWidget(content, "edit");
    area->setWidget(content);
    layout->addWidget(area);
    window->show();
    hiddenCount->hide();
    QApplication::processEvents();
    const struct {
        QWidget* widget;
        const char* changing; // what the name must not hold
    } cases[] = {
        {file, "label="},  {rate, "KiB"},  {combo, "toolTip"}, {empty, "''"},
        {titled, "Title"}, {inner, "qt_"}, {label, "text"}, // the label's own text shows live
                                                            // numbers too
    };
    for (const auto& c : cases) {
        QString reason;
        const QString name = hierarchyNameOf(c.widget, reason);
        ASSERT_FALSE(name.isNull()) << reason.toStdString();
        EXPECT_FALSE(name.contains(c.changing)) << name.toStdString();
        EXPECT_TRUE(reason.isEmpty()) << name.toStdString() << ": " << reason.toStdString();
        EXPECT_EQ(fullyResolveNameToWidget(name), c.widget) << name.toStdString();
    }
    EXPECT_EQ(hierarchyNameOf(inner), "theLongestScrollAreaName.edit");
    // A hidden button reached only by its text (selectors name shown widgets only): the name,
    // with a reason beside it.
    QString reason;
    EXPECT_EQ(hierarchyNameOf(hiddenCount, reason), "'Page 2'");
    EXPECT_TRUE(reason.contains("only a button text that is empty or holds digits"))
        << reason.toStdString();
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const Vel_WidgetTreeNode* node = nodeNamed(tree, "'Page 2'");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->unnamedReason, reason);
}

// A flat model as programs write it: rowCount and columnCount ignore their parent, so
// QAbstractTableModel::index gives a row's own index again below it. The view asks hasChildren.
class IgnoringParentModel : public QAbstractTableModel {
public:
    explicit IgnoringParentModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return rows_; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        return QString("%1 %2").arg(index.column() ? "size" : "torrent").arg(index.row());
    }

private:
    int rows_;
};

int shownActionCount(const QMenu* menu) {
    int count = 0;
    for (const QAction* action : menu->actions())
        count += action->isVisible() && !action->isSeparator() ? 1 : 0;
    return count;
}

// How deep maps and lists nest.
int nestingOf(const QVariant& value) {
    int deepest = 0;
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList())
            deepest = std::max(deepest, nestingOf(element));
        return deepest + 1;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            deepest = std::max(deepest, nestingOf(it.value()));
        return deepest + 1;
    }
    return 0;
}

TEST(InspectorFlatModels, RowsOfAFlatModelHaveNoChildrenWithOrWithoutAProxy) {
    constexpr int kRows = 300;
    for (const bool proxied : {false, true}) {
        auto window = makeWindow("transfers");
        auto* layout = new QVBoxLayout(window.get());
        auto* model = new IgnoringParentModel(kRows);
        model->setParent(window.get());
        auto* view = new QTreeView;
        view->setObjectName("list");
        view->setRootIsDecorated(false);
        if (proxied) {
            auto* proxy = new QSortFilterProxyModel(window.get());
            proxy->setSourceModel(model);
            view->setModel(proxy);
        } else {
            view->setModel(model);
        }
        layout->addWidget(view);
        window->resize(400, 400);
        window->show();
        QApplication::processEvents();
        const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
        const Vel_WidgetTreeNode* node = nodeNamed(tree, "list");
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->items.size(), kRows) << proxied;
        for (int row = 0; row < kRows; ++row) {
            const Vel_InspectedItem& item = node->items.at(row);
            EXPECT_TRUE(item.children.isEmpty()) << item.name.toStdString();
            EXPECT_EQ(item.childrenLeftOut, 0);
            EXPECT_EQ(item.name, QString("list.torrent %1").arg(row));
        }
        EXPECT_EQ(expectItemsLeadBack(node->items, view, true), kRows);
        // The reply nests as deep as the widgets do, not as the rows.
        EXPECT_LT(nestingOf(Vel_Toolkit::widgetTreeData()), 40) << proxied;
    }
}

TEST(InspectorFlatModels, ATreeDeeperThanTheBoundIsListedToItAndTheRestCounted) {
    auto window = makeWindow("deep");
    auto* layout = new QVBoxLayout(window.get());
    auto* model = new QStandardItemModel(window.get());
    QStandardItem* level = model->invisibleRootItem();
    for (int depth = 0; depth < Vel_Toolkit::kMaxInspectedItemDepth + 5; ++depth) {
        auto* child = new QStandardItem(QString("level %1").arg(depth));
        level->appendRow(child);
        level = child;
    }
    auto* view = new QTreeView;
    view->setObjectName("nested");
    // Every level keeps a part of the column: an item pushed out of it has no point to name.
    view->setIndentation(4);
    view->setModel(model);
    view->expandAll();
    layout->addWidget(view);
    window->show();
    QApplication::processEvents();
    const QList<Vel_WidgetTreeNode> tree = Vel_Toolkit::widgetTree();
    const Vel_WidgetTreeNode* node = nodeNamed(tree, "nested");
    ASSERT_NE(node, nullptr);
    int depth = 0;
    const Vel_InspectedItem* item = &node->items.first();
    while (!item->children.isEmpty()) {
        EXPECT_FALSE(item->name.isNull()) << depth << ": " << item->unnamedReason.toStdString();
        item = &item->children.first();
        ++depth;
    }
    EXPECT_EQ(depth + 1, Vel_Toolkit::kMaxInspectedItemDepth);
    EXPECT_EQ(item->childrenLeftOut, 1);
    ASSERT_FALSE(item->name.isNull()) << item->unnamedReason.toStdString();
    EXPECT_EQ(Rox_NameEngine::resolve(Rox_NameEngine::parse(item->name, true), nullptr,
                                      Rox_NameEngine::finderSettings())
                  .kind,
              Rox_NameEngine::Result::Item)
        << item->name.toStdString();
}

// A menu that no menu bar opens is a context menu: its items are contextMenuSelect's, on the
// widget that opens it, each checked; a sub-menu's items are not, and say why.
TEST(InspectorContextMenus, ContextMenusNameTheirTargetAndItems) {
    auto window = std::make_unique<QMainWindow>();
    window->setObjectName("MainWindow");
    auto* central = new QWidget;
    window->setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    auto* area = new QLabel("Right-click here");
    area->setObjectName("ContextArea");
    area->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(area);
    auto* named = new QMenu(window.get());
    named->setObjectName("ContextMenu");
    named->addAction("&Copy");
    named->addAction("Paste");
    // The view that opens the other menu is in a window of its own.
    auto entries = makeWindow("Entries");
    auto* tree = new QTreeView(entries.get());
    tree->setObjectName("EntryTree");
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Built as programs build them: no object names, a sub-menu, the view as parent.
    auto* unnamed = new QMenu(tree);
    unnamed->addAction("Copy Username");
    QMenu* openWith = unnamed->addMenu("Open With");
    openWith->addAction("Editor");
    window->show();
    entries->show();
    QApplication::processEvents();
    const QList<Vel_WidgetTreeNode> tree2 = Vel_Toolkit::widgetTree();
    const auto menuNode = [&](const QMenu* menu) -> const Vel_WidgetTreeNode* {
        for (const auto& top : tree2)
            if (top.className == "QMenu" && top.objectName == menu->objectName() &&
                top.items.size() == shownActionCount(menu))
                return &top;
        return nullptr;
    };
    const struct {
        QMenu* menu;
        QWidget* target;
        QStringList items; // "name" or "-" when unnamed, children after "  "
    } cases[] = {
        {named, area, {"ContextMenu.Copy", "ContextMenu.Paste"}},
        {unnamed, tree, {"Copy Username", "Open With", "  -"}},
    };
    for (const auto& c : cases) {
        const Vel_WidgetTreeNode* node = menuNode(c.menu);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->contextMenu);
        EXPECT_TRUE(node->menuBarName.isNull());
        ASSERT_FALSE(node->contextMenuTarget.isNull()) << node->contextMenuReason.toStdString();
        EXPECT_EQ(fullyResolveNameToWidget(node->contextMenuTarget), c.target);
        QStringList lines;
        for (const auto& item : node->items) {
            lines << (item.name.isNull() ? QString("-") : item.name);
            for (const auto& child : item.children) {
                lines << "  " + (child.name.isNull() ? QString("-") : child.name);
                EXPECT_TRUE(child.unnamedReason.contains("contextMenuSelect chooses only"));
            }
        }
        EXPECT_EQ(lines, c.items);
        // Each item is what contextMenuSelect reads: an action of that menu after a name of it.
        for (const auto& item : node->items) {
            QStringList nodes = item.name.split('.');
            const QString last = nodes.takeLast();
            EXPECT_NE(Rox_ActionMatching::findActionByNode(c.menu->actions(), last), nullptr);
            if (!nodes.isEmpty()) {
                EXPECT_EQ(fullyResolveNameToWidget(nodes.join('.')), c.menu);
            }
        }
    }
    // Two widgets that ask for menus of their own beside a menu of the window: no guess.
    auto* second = new QLabel("Another");
    second->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(second);
    QApplication::processEvents();
    for (const auto& top : Vel_Toolkit::widgetTree()) {
        if (top.objectName == "ContextMenu") {
            EXPECT_TRUE(top.contextMenuTarget.isNull());
            EXPECT_TRUE(top.contextMenuReason.contains("cannot tell which one opens it"))
                << top.contextMenuReason.toStdString();
        }
    }
}

} // namespace
