// The finder on real widgets: every name form, hidden widgets, bad names, and points that
// really lie on their targets.
#include <Rox_IPointOfInterestFinder.h>
#include <Rox_PointOfInterest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The point is the centre of the widget, in global coordinates.
void expectCentreOf(const Rox_PointOfInterest& poi, QWidget* widget) {
    // A fatal assertion in a helper leaves only the helper, so a wrong widget skips the mapping
    // below while the calling test carries on. The widget must not be null: an empty result would
    // pass this line and the next would call through a null pointer.
    ASSERT_EQ(poi.getWidget(), widget);
    // Mapping the global point back into the widget keeps the check independent of where the
    // window system placed the window.
    EXPECT_EQ(widget->mapFromGlobal(poi.getScreenCoordinates()), widget->rect().center());
}

// The parent must already have a layout, because it is used unchecked. The button belongs to its
// parent, so no test deletes it.
QPushButton* addButton(QWidget* parent, const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    parent->layout()->addWidget(button);
    return button;
}

// Each box gets a layout of its own, which is what lets it serve as a parent for addButton. The
// parent's layout is optional here: under a bare top-level widget the box is simply a child.
QWidget* addBox(QWidget* parent, const QString& objectName) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    new QVBoxLayout(box);
    if (parent->layout())
        parent->layout()->addWidget(box);
    return box;
}

// Builds one shown window for each test: the panel holds two buttons and an inner box with the
// field, and beside it stand a button with quotes in its object name and a hidden box with a
// button. The raw pointers are owned by the window through Qt parentage and die with it.
class Finder : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->setObjectName("finderWindow");
        new QVBoxLayout(window.get());
        panel = addBox(window.get(), "panel");
        apply = addButton(panel, "applyButton", "&Apply");
        saveAs = addButton(panel, "saveAsButton", "Save &As");
        inner = addBox(panel, "inner");
        field = new QLineEdit(inner);
        field->setObjectName("field");
        inner->layout()->addWidget(field);
        // The quotes are part of the object name, so this button competes with the one whose text
        // is "&Apply". It sits directly below the window, the other one level deeper in the panel.
        quotedName = addButton(window.get(), "'Apply'", "Other");
        hiddenBox = addBox(window.get(), "hiddenBox");
        hiddenButton = addButton(hiddenBox, "hiddenButton", "Hidden");
        // Only the box is hidden explicitly; its button is invisible merely through its parent.
        // The explicit hide also keeps the box hidden when the window is shown below.
        hiddenBox->hide();
        window->move(120, 80);
        window->resize(400, 300);
        window->show();
        // Lets the pending show and layout events run, so that the tests read settled positions.
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QWidget* panel = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* saveAs = nullptr;
    QWidget* inner = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* quotedName = nullptr;
    QWidget* hiddenBox = nullptr;
    QPushButton* hiddenButton = nullptr;
};

TEST(PointOfInterest, DefaultIsEmpty) {
    Rox_PointOfInterest poi;
    EXPECT_EQ(poi.getWidget(), nullptr);
    // The default point (0, 0) is also a real screen position, so the null widget is what marks a
    // value as empty.
    EXPECT_EQ(poi.getScreenCoordinates(), QPoint());
}

// The coordinates outlive the widget, so a holder of a kept value has to ask for the widget again
// before using the point.
TEST(PointOfInterest, DeletedWidgetReadsAsNullInKeptValuesAndCopies) {
    auto* widget = new QWidget;
    Rox_PointOfInterest kept(widget, QPoint(7, 9));
    Rox_PointOfInterest copy = kept;
    EXPECT_EQ(copy.getWidget(), widget);
    delete widget;
    EXPECT_EQ(kept.getWidget(), nullptr);
    EXPECT_EQ(copy.getWidget(), nullptr);
    EXPECT_EQ(kept.getScreenCoordinates(), QPoint(7, 9));
}

TEST_F(Finder, FindsEachNameFormAtTheWidgetsCentre) {
    struct Case {
        const char* name;
        QWidget* expected;
    };
    const Case cases[] = {
        {"finderWindow", window.get()},
        {"finderWindow.panel", panel},
        {"finderWindow.panel.applyButton", apply},
        {"finderWindow.panel.inner.field", field},
        {"finderWindow.field", field},           // any depth below the node before
        {"finderWindow.'Apply'", quotedName},    // a literal object name, shallower than the button
        {"finderWindow.panel.'Apply'", apply},   // leading "&" left out of the text
        {"finderWindow.'Save &As'", saveAs},     // an inner "&" stays
        {"finderWindow.inner.'Apply'", nullptr}, // not below inner
        {"finderWindow.'&Apply'", nullptr},
        {"finderWindow.'Save As'", nullptr},
        {"finderWindow.'field'", nullptr}, // quoted texts name buttons only
        {"finderWindow.field.panel", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rox_PointOfInterest poi = Rox_IPointOfInterestFinder::findPoiFromTopLevel(c.name);
        // A null expectation is checked apart, since expectCentreOf maps through the expected
        // widget.
        if (c.expected)
            expectCentreOf(poi, c.expected);
        else
            EXPECT_EQ(poi.getWidget(), nullptr);
    }
}

TEST_F(Finder, SearchesFromAStartWidgetThatMayNameItself) {
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromWidget("applyButton", panel), apply);
    // The first node matches the start widget itself, and the field is then found two levels down,
    // below inner.
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromWidget("panel.field", panel), field);
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromWidget("'Save &As'", panel), saveAs);
    // This button lies in hiddenBox, outside the start widget's subtree.
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromWidget("hiddenButton", panel).getWidget(),
              nullptr);
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromWidget("applyButton", nullptr).getWidget(),
              nullptr);
}

TEST_F(Finder, PassesOverHiddenWidgetsAndTheirSubtrees) {
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel("finderWindow.hiddenBox.hiddenButton")
                  .getWidget(),
              nullptr);
    // The path leaves out the hidden box. As a node may match at any depth, this would reach the
    // button if the search went down into hidden widgets.
    EXPECT_EQ(
        Rox_IPointOfInterestFinder::findPoiFromTopLevel("finderWindow.hiddenButton").getWidget(),
        nullptr);
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromWidget("hiddenButton", hiddenBox).getWidget(),
              nullptr)
        << "a hidden start";

    QWidget neverShown;
    neverShown.setObjectName("neverShownWindow");
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel("neverShownWindow").getWidget(),
              nullptr);
}

// Inside one window: a hidden page that comes first breadth-first does not hide the shown one.
TEST_F(Finder, AHiddenPageDoesNotHideAVisibleNamesakeInTheSameWindow) {
    QWidget* hiddenPage = addBox(window.get(), "page");
    addButton(hiddenPage, "pageButton", "Hidden page");
    QWidget* shownPage = addBox(inner, "page"); // deeper than the hidden one
    QPushButton* shown = addButton(shownPage, "pageButton", "Shown page");
    hiddenPage->hide();
    // Children added to the layout of a window already on the screen are shown from the event
    // loop, so the deeper page becomes visible only here. The explicit hide before it keeps the
    // first page out.
    QApplication::processEvents();
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromTopLevel("finderWindow.page.pageButton"),
                   shown);
}

// A dialog closed by hiding it, four times over, and the fifth open: whatever the hash order
// of the top-level list, the open one answers the name.
TEST_F(Finder, ClosedNamesakeWindowsNeverHideTheOpenOne) {
    // Keeps the closed dialogs alive, so each round adds one more hidden namesake: in the last
    // round four of them compete with the open one.
    std::vector<std::unique_ptr<QWidget>> dialogs;
    for (int round = 0; round < 5; ++round) {
        dialogs.push_back(std::make_unique<QWidget>());
        QWidget* dialog = dialogs.back().get();
        dialog->setObjectName("namesakeDialog");
        new QVBoxLayout(dialog);
        addButton(dialog, "closeButton", "Close");
        dialog->move(600, 100 + 20 * round);
        dialog->show();
        QApplication::processEvents();
        // Looked up in this round's dialog, so an answer from an earlier dialog fails on the
        // pointer although the names are equal.
        QPushButton* button = dialog->findChild<QPushButton*>("closeButton");
        expectCentreOf(
            Rox_IPointOfInterestFinder::findPoiFromTopLevel("namesakeDialog.closeButton"), button);
        dialog->hide();
    }
    EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel("namesakeDialog").getWidget(),
              nullptr);
}

TEST_F(Finder, BadNamesGiveTheEmptyValue) {
    const char* names[] = {"",
                           ".",
                           "..",
                           ".finderWindow",
                           "finderWindow.",
                           "finderWindow..applyButton",
                           "finderWindow.panel..applyButton",
                           "finderWindow.'Apply",
                           "finderWindow.'",
                           "'",
                           "''",
                           "finderWindow.nodeExpander(",
                           "finderWindow.nodeExpander(x",
                           "finderWindow.nodeExpander()",
                           "noSuchWindow.applyButton"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Several names are one slip away from a good one: with its empty node ignored,
        // "finderWindow..applyButton" would find the Apply button. Both entry points must refuse
        // them, even with the window itself as the start.
        EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel(name).getWidget(), nullptr);
        EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromWidget(name, window.get()).getWidget(),
                  nullptr);
    }
}

TEST_F(Finder, PartialMatchInOneWindowGoesOnToTheNext) {
    // Both windows have "shared"; only the second has the target below it. Whatever the
    // order of the top-level list, the complete match is found.
    QWidget first;
    // Neither window has an object name, so the path begins at a child. Settling for this
    // childless "shared" would lose the target.
    addBox(&first, "shared");
    QWidget second;
    QWidget* shared = addBox(&second, "shared");
    QPushButton* target = addButton(shared, "twinTarget", "Target");
    first.show();
    second.show();
    QApplication::processEvents();
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromTopLevel("shared.twinTarget"), target);
}

TEST_F(Finder, ShallowerMatchWinsOverDeeper) {
    auto* deep = new QWidget(inner);
    deep->setObjectName("panel");
    expectCentreOf(Rox_IPointOfInterestFinder::findPoiFromTopLevel("finderWindow.panel"), panel);
}

} // namespace
