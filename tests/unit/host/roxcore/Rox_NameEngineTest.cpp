// The name engine: parsing, the selector grammar, and selector nodes on real widgets, next to
// the name reading that always comes first.
#include "Rox_NameEngineTestWidgets.h"

#include <Rox_IPointOfInterestFinder.h>
#include <Rox_NameEngine.h>
#include <Rox_WindowOrder.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Rox_NameEngine::Result;

QWidget* resolve(const QString& name, QWidget* start = nullptr) {
    const Result found = Rox_NameEngine::resolve(Rox_NameEngine::parse(name, false), start,
                                                 Rox_NameEngine::resolverSettings());
    return found.found() ? found.widget : nullptr;
}

template <typename T> T* add(QWidget* parent, const QString& objectName = QString()) {
    auto* widget = new T(parent);
    widget->setObjectName(objectName);
    if (parent->layout())
        parent->layout()->addWidget(widget);
    return widget;
}

TEST(NameEngineParse, SplitsOnceIntoTypedNodes) {
    struct Case {
        const char* name;
        bool expanders;
        QStringList nodes;
        int emptyAt;
    };
    const Case cases[] = {
        {"a.b.c", false, {"a", "b", "c"}, -1},
        {"a.'Save'.c", false, {"a", "'Save'", "c"}, -1},
        {"a..b", false, {"a"}, 2},
        {".a", false, {}, 0},
        {"a.", false, {"a"}, 2},
        {"t.nodeExpander(A.B)", true, {"t", "nodeExpander(A.B)"}, -1},
        {"t.nodeExpander(A.B)", false, {"t", "nodeExpander(A", "B)"}, -1},
        {"t.nodeExpander(A.B", true, {"t", "nodeExpander(A", "B"}, -1},
        {"", false, {}, -1},
        // A quoted value in braces may hold a full stop: the name splits outside it only.
        {"{text='notes.txt'}", false, {"{text='notes.txt'}"}, -1},
        {"QLabel{text='v1.2'}", false, {"QLabel{text='v1.2'}"}, -1},
        {"clips.{text='v1.2 notes'}", false, {"clips", "{text='v1.2 notes'}"}, -1},
        {"a.{text~='x.y',toolTip='p.q'}[1].b",
         false,
         {"a", "{text~='x.y',toolTip='p.q'}[1]", "b"},
         -1},
        {"{text='it\\'s.x'}.b", false, {"{text='it\\'s.x'}", "b"}, -1},
        {"{text='a.b'}..c", false, {"{text='a.b'}"}, 13},
        {"t.nodeExpander({text='A.B'}).c", false, {"t", "nodeExpander({text='A.B'})", "c"}, -1},
        // Everything else splits on every "." as it always has: a bare value, a quoted button
        // node, a quote not after "=" or outside braces, one never closed, one closed early.
        {"clips.{text=v1.2}", false, {"clips", "{text=v1", "2}"}, -1},
        {"MainWindow.'v1.2'", false, {"MainWindow", "'v1", "2'"}, -1},
        {"'{text='a.b'}'", false, {"'{text='a", "b'}'"}, -1},
        {"x='a.b'", false, {"x='a", "b'"}, -1},
        {"{text=it's.x'}", false, {"{text=it's", "x'}"}, -1},
        {"{text='ID3v2.4.0}", false, {"{text='ID3v2", "4", "0}"}, -1},
        {"{text='a'.b}", false, {"{text='a'", "b}"}, -1},
        // A value's quote closes at the next quote, wherever that is.
        {"{a='x.{b='y.z'}", false, {"{a='x.{b='y", "z'}"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rox_NameEngine::ParsedName parsed = Rox_NameEngine::parse(c.name, c.expanders);
        QStringList nodes;
        for (const Rox_NameEngine::Node& node : parsed.nodes) {
            nodes.append(node.text);
            EXPECT_EQ(QString(c.name).mid(node.position, node.text.size()), node.text);
        }
        EXPECT_EQ(nodes, c.nodes);
        EXPECT_EQ(parsed.emptyNodePosition, c.emptyAt);
    }
    const Rox_NameEngine::ParsedName quoted = Rox_NameEngine::parse("'Don't save'", false);
    EXPECT_EQ(quoted.nodes.at(0).form, Rox_NameEngine::Node::Quoted);
    EXPECT_FALSE(quoted.nodes.at(0).selectorCandidate);
    // A quote never closed, at the front of a long name: every node after it splits as before.
    const QString tail = QStringLiteral(".z").repeated(30000);
    const Rox_NameEngine::ParsedName many =
        Rox_NameEngine::parse(QStringLiteral("k.{text='x.y") + tail, false);
    ASSERT_EQ(many.nodes.size(), 30003);
    EXPECT_EQ(many.nodes.at(1).text, "{text='x");
    EXPECT_EQ(many.nodes.last().text, "z");
}

// A name that can name nothing: a node written as a selector that does not read as one. The
// reason says what is wrong and where in the name; a node that merely holds a bracket is no
// mistake (it may be a text), and neither is any name that reads.
TEST(NameEngineParse, MalformedNamesSayWhatAndWhere) {
    const struct {
        const char* name;
        int node;
        const char* why;
    } cases[] = {
        {"{text='ID3v2.4.0}", 0, "a quoted value is not closed (its quote is at 6)"},
        {"clips.{text=v1.2}", 1,
         "the braces opened at 6 are not closed before the \".\" at 14: a full stop is part of a "
         "value only in quotes ({text='v1.2'})"},
        {"a.QLineEdit{label=Name", 1, "the braces opened at 11 are not closed"},
        {"a.b.Q[x]", 2, "[n] takes a whole number from 0"},
        {"w.{text='a'x}", 1, "\",\" or \"}\" is expected at 11"},
        {"{=a}", 0, "a property name is expected at 1"},
        {"w.{text=a'b}", 1, "a quote inside a bare value at 9; write \\'"},
        {"w.{text:a}", 1, "\"=\" or \"~=\" is expected after text at 7"},
        {"w.{text=\\n}", 1, "\\ escapes only ' and \\ (at 8)"},
        {"Track[live]", 0, "[n] takes a whole number from 0"},
        {"w.QLineEdit[99999999]", 1, "the index is larger than 1000000"},
        {"w.Foo::{a=b}", 1, "a class name ends with \"::\" at 7"},
        {"w.QLineEdit{}", 1, "a property name is expected at 12"},
        {"w.{text='v1.2'}.QLabel{text='x'}[1]y", 2, "unexpected text after the selector at 35"},
        // Not malformed.
        {"{text='ID3v2.4.0'}", -1, ""},
        {"w.QLabel{text='v1.2'}[0]", -1, ""},
        {"List.Track [live]", -1, ""},
        {"MainWindow.'v1.2'", -1, ""},
        {"a.b", -1, ""},
        {"1abc[x]", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rox_NameEngine::Malformation found =
            Rox_NameEngine::malformation(Rox_NameEngine::parse(c.name, true));
        EXPECT_EQ(found.node, c.node);
        EXPECT_EQ(found.why, QString(c.why));
    }
}

TEST(NameEngineTreePaths, EscapedStopsAreReadOnce) {
    using Rox_NameEngine::treePathPieces;
    EXPECT_EQ(treePathPieces("A\\.b.c"), QStringList({"A\\", "b", "c"}));
    EXPECT_EQ(treePathPieces(""), QStringList({""}));
    EXPECT_EQ(Rox_NameEngine::treePathTexts(treePathPieces("A\\.b.c")), QStringList({"A.b", "c"}));
    EXPECT_EQ(Rox_NameEngine::treePathTexts(treePathPieces("x\\")), QStringList({"x\\"}));
    EXPECT_EQ(Rox_NameEngine::treePathPrefixes("A\\.b.c"), QStringList({"A\\.b", "A\\.b.c"}));
    EXPECT_EQ(Rox_NameEngine::treePathPrefixes("Shots.Seq 1"),
              QStringList({"Shots", "Shots.Seq 1"}));
    EXPECT_EQ(Rox_NameEngine::escapedTreeText("v1.2"), "v1\\.2");
}

TEST(NameEngineSelectors, ReadsEachFormQuotingAndEscapes) {
    struct Test {
        const char* property;
        const char* value;
        bool contains;
    };
    struct Case {
        const char* text;
        const char* className;
        std::vector<Test> tests;
        int index;
    };
    const Case cases[] = {
        {"QLineEdit[2]", "QLineEdit", {}, 2},
        {"QLineEdit{placeholderText=Search}",
         "QLineEdit",
         {{"placeholderText", "Search", false}},
         0},
        {"{windowTitle~=qpdfview}", "", {{"windowTitle", "qpdfview", true}}, 0},
        {"QLineEdit{label='User name',text=x}[1]",
         "QLineEdit",
         {{"label", "User name", false}, {"text", "x", false}},
         1},
        {"qpdfview::MappingSpinBox[0]", "qpdfview::MappingSpinBox", {}, 0},
        {"{text='it\\'s, {ok}'}", "", {{"text", "it's, {ok}", false}}, 0},
        {"{text=back\\\\slash}", "", {{"text", "back\\slash", false}}, 0},
        {"{text=}", "", {{"text", "", false}}, 0},
        {"{text=two words}", "", {{"text", "two words", false}}, 0},
        {"{text='v1.2'}", "", {{"text", "v1.2", false}}, 0},
        {"QLabel{text~='.final.',toolTip='a.b'}[2]",
         "QLabel",
         {{"text", ".final.", true}, {"toolTip", "a.b", false}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Rox_NameEngine::Selector selector;
        QString whyNot;
        ASSERT_TRUE(Rox_NameEngine::readSelector(c.text, selector, &whyNot))
            << whyNot.toStdString();
        EXPECT_EQ(selector.className, QByteArray(c.className));
        EXPECT_EQ(selector.index, c.index);
        ASSERT_EQ(selector.tests.size(), static_cast<int>(c.tests.size()));
        for (int i = 0; i < selector.tests.size(); ++i) {
            EXPECT_EQ(selector.tests.at(i).property, QByteArray(c.tests[size_t(i)].property));
            EXPECT_EQ(selector.tests.at(i).value, QString(c.tests[size_t(i)].value));
            EXPECT_EQ(selector.tests.at(i).contains, c.tests[size_t(i)].contains);
        }
    }
}

TEST(NameEngineSelectors, InvalidSelectorsSayWhy) {
    const char* invalid[] = {"QLineEdit{text", "QLineEdit[x]",  "{=a}",
                             "{text=a",        "{text='a}",     "{text=a'b}",
                             "{text=\\n}",     "Foo::{a=b}",    "QLineEdit[99999999]",
                             "QLineEdit{}",    "QLineEdit[1]x", "QLineEdit{text:a}",
                             "QLineEdit[-1]",  "QLineEdit[]",   "1abc[0]"};
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        Rox_NameEngine::Selector selector;
        QString whyNot;
        EXPECT_FALSE(Rox_NameEngine::readSelector(text, selector, &whyNot));
        EXPECT_FALSE(whyNot.isEmpty());
    }
}

TEST(NameEngineText, ShownTitlesAndLabels) {
    EXPECT_EQ(Rox_NameEngine::shownWindowTitle("Notes[*] - Editor"), "Notes - Editor");
    EXPECT_EQ(Rox_NameEngine::shownWindowTitle("Odd [*][*] title"), "Odd [*] title");
    EXPECT_EQ(Rox_NameEngine::shownWindowTitle("Plain"), "Plain");
}

class NameEngine : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("engineWindow");
        window->setWindowTitle("Notes.txt[*] - Editor");
        new QVBoxLayout(window.get());
        search = add<QLineEdit>(window.get());
        search->setPlaceholderText("Search files");
        auto* passwordLabel = add<QLabel>(window.get());
        passwordLabel->setText("&Password:");
        password = add<vault::PasswordEdit>(window.get());
        passwordLabel->setBuddy(password);
        auto* formBox = add<QWidget>(window.get(), "formBox");
        auto* form = new QFormLayout(formBox);
        userName = new QLineEdit(formBox);
        form->addRow(new QLabel("User name:", formBox), userName);
        dontSave = add<QPushButton>(window.get());
        dontSave->setText("Don't save");
        hiddenCheck = add<QCheckBox>(window.get());
        hiddenCheck->setText("Wrap");
        hiddenCheck->hide();
        wrap = add<QCheckBox>(window.get());
        wrap->setText("Wrap");
        spin = add<QSpinBox>(window.get());
        window->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* search = nullptr;
    vault::PasswordEdit* password = nullptr;
    QLineEdit* userName = nullptr;
    QPushButton* dontSave = nullptr;
    QCheckBox* hiddenCheck = nullptr;
    QCheckBox* wrap = nullptr;
    QSpinBox* spin = nullptr;
};

TEST_F(NameEngine, SelectorNodesNameUnnamedWidgets) {
    const struct {
        const char* name;
        QWidget* expected;
    } cases[] = {
        {"engineWindow.QLineEdit[0]", search},
        {"engineWindow.QLineEdit[1]", password}, // a derived class is a QLineEdit too
        {"engineWindow.QLineEdit[2]", userName},
        {"engineWindow.QLineEdit[3]", spin->findChild<QLineEdit*>()}, // the spin box's own
        {"engineWindow.QLineEdit[4]", nullptr},
        {"engineWindow.vault::PasswordEdit[0]", password},
        {"engineWindow.QWidget[0]", window.get()}, // the widget the node before matched first
        {"QLineEdit{placeholderText='Search files'}", search},
        {"QLineEdit{placeholderText~=Search}", search},
        {"QLineEdit{placeholderText=Search}", nullptr},
        {"QLineEdit{label=Password}", password},
        {"QLineEdit{label='User name'}", userName}, // a form layout's label
        {"formBox.{label=User name}", userName},
        {"QCheckBox{text=Wrap}", wrap}, // the hidden namesake is passed over
        {"QCheckBox{text=Wrap}[1]", nullptr},
        {"{windowTitle~=' - Editor'}", window.get()}, // the placeholder taken out
        {"{windowTitle~='txt - Editor'}.QSpinBox[0]", spin},
        {"'Don't save'", dontSave}, // a quoted button node keeps its meaning
        {"QAbstractSpinBox[0]", spin},
        {"engineWindow.{objectName=formBox}", window->findChild<QWidget*>("formBox")},
        {"engineWindow.{noSuchProperty=x}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(c.name), c.expected);
    }
    // From a start widget as from the top-level windows.
    EXPECT_EQ(resolve("QLineEdit[1]", window.get()), password);
    // The finder reads the same selectors and aims at the widget's centre.
    const Rox_PointOfInterest poi =
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("QLineEdit{label=Password}");
    ASSERT_EQ(poi.getWidget(), password);
    EXPECT_EQ(password->mapFromGlobal(poi.getScreenCoordinates()), password->rect().center());
}

// File names, versions and section numbers: a full stop inside a quoted selector value, while a
// quoted button node keeps its meaning (its text ends at the first full stop).
TEST_F(NameEngine, QuotedSelectorValuesHoldFullStops) {
    auto* version = add<QLabel>(window.get());
    version->setText("v1.2");
    auto* notes = add<QPushButton>(window.get());
    notes->setText("notes.txt");
    auto* report = add<QLabel>(window.get());
    report->setText("report.final.pdf");
    QApplication::processEvents();
    const struct {
        const char* name;
        QWidget* expected;
    } cases[] = {
        {"QLabel{text='v1.2'}", version},
        {"engineWindow.{text='notes.txt'}", notes},
        {"engineWindow.QPushButton{text='notes.txt'}", notes},
        {"{text='report.final.pdf'}", report},
        {"engineWindow.QLabel{text~='.final.'}", report},
        {"{windowTitle='Notes.txt - Editor'}.QLabel{text='v1.2'}", version},
        {"QLabel{text='v1.2'}[1]", nullptr},
        {"engineWindow.'notes.txt'", nullptr}, // the nodes 'notes and txt'
        {"engineWindow.{text=v1.2}", nullptr}, // a bare value still ends at the stop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolve(c.name), c.expected);
    }
    // A quote never closed: the miss says so, with the quote's place in the name.
    const Result miss =
        Rox_NameEngine::resolve(Rox_NameEngine::parse("engineWindow.{text='v1.2}", false), nullptr,
                                Rox_NameEngine::resolverSettings());
    EXPECT_FALSE(miss.found());
    EXPECT_EQ(miss.invalidNode, 1);
    EXPECT_EQ(miss.invalidWhy, "a quoted value is not closed (its quote is at 19)");
}

// The item reading takes the same nodes: a list's item by its whole text with its full stops.
TEST_F(NameEngine, QuotedValuesNameItemsWithFullStops) {
    auto* files = add<QListWidget>(window.get(), "files");
    files->addItems({"notes.txt", "v1.2 notes", "report.final.pdf"});
    QApplication::processEvents();
    const struct {
        const char* name;
        int row;
    } cases[] = {
        {"engineWindow.files.{text='notes.txt'}", 0},
        {"engineWindow.files.{text='v1.2 notes'}", 1},
        {"engineWindow.files.{text~='final.pdf'}", 2},
        {"engineWindow.files.{text='v1.2'}", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result found = Rox_NameEngine::resolve(Rox_NameEngine::parse(c.name, true), nullptr,
                                                     Rox_NameEngine::finderSettings());
        if (c.row < 0) {
            EXPECT_FALSE(found.found());
            continue;
        }
        ASSERT_EQ(found.kind, Result::Item);
        EXPECT_EQ(found.item.holder, files);
        EXPECT_EQ(found.item.index.row(), c.row);
    }
}

TEST_F(NameEngine, TopLevelSelectorsNameWindows) {
    QDialog dialog;
    dialog.setWindowTitle("Preferences[*]");
    new QVBoxLayout(&dialog);
    QLineEdit* field = add<QLineEdit>(&dialog);
    field->setPlaceholderText("Search files");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(resolve("QDialog{windowTitle=Preferences}"), &dialog);
    EXPECT_EQ(resolve("QDialog{windowTitle=Preferences}.QLineEdit[0]"), field);
    // Alone, a selector names a field in any window, the one shown last first.
    EXPECT_EQ(resolve("QLineEdit{placeholderText='Search files'}"), field);
    dialog.hide();
    EXPECT_EQ(resolve("QDialog{windowTitle=Preferences}"), nullptr); // visible widgets only
    EXPECT_EQ(resolve("QLineEdit{placeholderText='Search files'}"), search);
}

TEST_F(NameEngine, TheNameReadingComesFirstOverEveryWindow) {
    // An object name that looks like a selector, deeper than the selector's match.
    auto* deep = add<QWidget>(add<QWidget>(add<QWidget>(window.get(), "box")), "QLineEdit[0]");
    EXPECT_EQ(resolve("engineWindow.QLineEdit[0]"), deep);
    // And one in a later window: the selector would match in the first window tried.
    QWidget later;
    later.setObjectName("later");
    QWidget* namesake = add<QWidget>(&later, "QCheckBox{text=Wrap}");
    later.show();
    window->hide();
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(Rox_WindowOrder::topLevelWidgets().value(0), window.get());
    EXPECT_EQ(resolve("QCheckBox{text=Wrap}"), namesake);
    // A selector reading that finds nothing reports the name reading's miss when that went as
    // deep; an invalid selector says which node and why.
    const Result miss = Rox_NameEngine::resolve(Rox_NameEngine::parse("engineWindow.Q[x]", false),
                                                nullptr, Rox_NameEngine::resolverSettings());
    EXPECT_FALSE(miss.found());
    EXPECT_EQ(miss.invalidNode, 1);
    EXPECT_FALSE(miss.invalidWhy.isEmpty());
    const Result deeper =
        Rox_NameEngine::resolve(Rox_NameEngine::parse("QLineEdit{label=Password}.nothing", false),
                                nullptr, Rox_NameEngine::resolverSettings());
    EXPECT_EQ(deeper.deepest, password);
    EXPECT_EQ(deeper.deepestNodes, 1);
    EXPECT_TRUE(deeper.readAsSelectors);
}

TEST_F(NameEngine, ALongNameIsWalkedNodeByNode) {
    // A widget that names itself matches every node of a long chain at once: 30,000 nodes.
    QStringList nodes;
    for (int i = 0; i < 30000; ++i)
        nodes.append(QStringLiteral("engineWindow"));
    EXPECT_EQ(resolve(nodes.join('.')), window.get());
    nodes.append(QStringLiteral("missing"));
    const Result miss = Rox_NameEngine::resolve(Rox_NameEngine::parse(nodes.join('.'), false),
                                                nullptr, Rox_NameEngine::resolverSettings());
    EXPECT_EQ(miss.deepest, window.get());
    EXPECT_EQ(miss.deepestNodes, 30000);
}

} // namespace
