// Menu bar: item look-up by path, named menus, and the finder on menu titles and items.
#include <Rox_IPointOfInterestFinder.h>
#include <Rox_MenuBar.h>

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

QAction* addNamedAction(QMenu* menu, const QString& objectName, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    return action;
}

class MenuBar : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QMainWindow>();
        window->setObjectName("menuWindow");
        bar = new Rox_MenuBar(window.get());
        bar->setObjectName("menuBar");
        window->setMenuBar(bar);
        file = bar->addNamedMenu("File", "&File");
        open = addNamedAction(file, "actionOpen", "&Open");
        saveAs = file->addAction("Save &As");
        both = file->addAction("Cut && &Paste");
        file->addSeparator();
        secret = addNamedAction(file, "secret", "Secret");
        secret->setVisible(false);
        recent = Rox_addNamedSubMenu(file, "Recent", "&Recent");
        doc1 = addNamedAction(recent, "doc1Action", "Doc&1");
        // As a form designer builds it: the menu is named, its title item is not.
        edit = bar->addMenu("&Edit");
        edit->setObjectName("menuEdit");
        undo = edit->addAction("&Undo");
        find = addNamedAction(edit, "actionFind", "&Find...");
        goTo = edit->addAction(QString::fromUtf8("Go To\u2026\tCtrl+G"));
        window->move(50, 40);
        window->resize(500, 300);
        window->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        for (QMenu* menu : {recent, file, edit})
            menu->hide();
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> window;
    Rox_MenuBar* bar = nullptr;
    QMenu* file = nullptr;
    QMenu* recent = nullptr;
    QMenu* edit = nullptr;
    QAction* open = nullptr;
    QAction* saveAs = nullptr;
    QAction* both = nullptr;
    QAction* secret = nullptr;
    QAction* doc1 = nullptr;
    QAction* undo = nullptr;
    QAction* find = nullptr;
    QAction* goTo = nullptr;
};

TEST_F(MenuBar, NamedMenusCarryTheNameOnPopupAndTitle) {
    EXPECT_EQ(file->objectName(), "File");
    EXPECT_EQ(file->menuAction()->objectName(), "File");
    EXPECT_EQ(file->title(), "&File");
    EXPECT_EQ(recent->objectName(), "Recent");
    EXPECT_EQ(recent->menuAction()->objectName(), "Recent");
    EXPECT_TRUE(file->actions().contains(recent->menuAction()));
    EXPECT_EQ(Rox_addNamedSubMenu(nullptr, "x", "x"), nullptr);
}

TEST_F(MenuBar, GetItemByPathMatchesObjectNamesAndTextsWithoutMnemonic) {
    struct Case {
        const char* path;
        QAction* expected;
    };
    const Case cases[] = {
        {"File", file->menuAction()},
        {"Edit", edit->menuAction()}, // by text only
        {"&Edit", nullptr},
        {"File.Open", open},
        {"File.actionOpen", open},
        {"File.Save As", saveAs},
        {"File.Cut & Paste", both}, // "&&" reads as "&"
        {"File.Secret", secret},    // hidden items are found so their state can be read
        {"File.Recent.Doc1", doc1},
        {"File.Recent.doc1Action", doc1},
        {"Edit.Undo", undo},
        {"menuEdit", edit->menuAction()}, // the menu's own object name
        {"menuEdit.Undo", undo},
        {"menuEdit.actionFind", find},
        {"Edit.Find", find},         // without the trailing "..."
        {"Edit.Find...", nullptr},   // a dot ends the node
        {"Edit.Go To", goTo},        // without the ellipsis character and the shortcut text
        {"file.open", nullptr},      // case-sensitive
        {"File.Undo", nullptr},      // not in that menu
        {"File.Open.More", nullptr}, // Open has no sub-menu
        {"Open", nullptr},           // not on the bar itself
        {"", nullptr},
        {".", nullptr},
        {"File.", nullptr},
        {".File", nullptr},
        {"File..Open", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bar->getItemByPath(c.path), c.expected);
    }
}

TEST_F(MenuBar, FinderPointsAtMenuBarTitles) {
    struct Case {
        const char* name;
        QMenu* menu;
    };
    const Case cases[] = {
        {"menuWindow.menuBar.File", file},
        {"menuWindow.menuBar.Edit", edit}, // by text: Edit has no object name
        {"menuWindow.File", file},         // the bar's items are below the window too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rox_PointOfInterest poi = Rox_IPointOfInterestFinder::findPoiFromTopLevel(c.name);
        ASSERT_EQ(poi.getWidget(), bar);
        EXPECT_EQ(bar->actionAt(bar->mapFromGlobal(poi.getScreenCoordinates())),
                  c.menu->menuAction());
    }
}

TEST_F(MenuBar, FinderPointsAtItemsOfMenusAndSubMenus) {
    struct Case {
        const char* name;
        QMenu* menu;
        QAction* action;
        QMenu* parentMenu; // open too, for a path through it
    };
    const Case cases[] = {
        {"menuWindow.menuBar.File.actionOpen", file, open, nullptr},
        {"menuWindow.menuBar.File.Open", file, open, nullptr},
        {"menuWindow.File.Save As", file, saveAs, nullptr},
        {"File.Open", file, open, nullptr}, // the popup named after its title
        {"File.Recent", file, recent->menuAction(), nullptr},
        {"File.Recent.Doc1", recent, doc1, file},
        {"Recent.doc1Action", recent, doc1, nullptr},
        {"menuWindow.menuBar.Edit.Undo", edit, undo, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A closed menu has nothing on the screen; once open, the point lies on the item.
        EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel(c.name).getWidget(), nullptr);
        if (c.parentMenu)
            c.parentMenu->popup(window->mapToGlobal(QPoint(40, 40)));
        c.menu->popup(window->mapToGlobal(QPoint(60, 60)));
        QApplication::processEvents();
        Rox_PointOfInterest poi = Rox_IPointOfInterestFinder::findPoiFromTopLevel(c.name);
        ASSERT_EQ(poi.getWidget(), c.menu);
        EXPECT_TRUE(c.menu->geometry().contains(poi.getScreenCoordinates()));
        EXPECT_EQ(c.menu->actionAt(c.menu->mapFromGlobal(poi.getScreenCoordinates())), c.action);
        c.menu->hide();
        if (c.parentMenu)
            c.parentMenu->hide();
        QApplication::processEvents();
    }
}

TEST_F(MenuBar, FinderSkipsHiddenItemsAndStopsAtItemsWithoutMenu) {
    const char* names[] = {"File.Secret", "File.secret", "File.Open.More",
                           "File.Undo",   "File.&Open",  "File.Recent.Open"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Rox_IPointOfInterestFinder::findPoiFromTopLevel(name).getWidget(), nullptr);
    }
}

} // namespace
