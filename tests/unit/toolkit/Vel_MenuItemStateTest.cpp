// Menu item state on the recording backend: the list type, the state texts and error texts,
// and the first-mismatch rule of the list check.
#include "Vel_MenuTestFixture.h"

#include "Vel_MenuItemState.h"

#include <QApplication>

namespace {

using Vel_Toolkit::MenuItemAndStateList;

const QString kEnabledError =
    "Vel_ToolKit::isMenuBarItemEnabled - Error finding menu bar widget or menu item!";
const QString kCheckedError =
    "Vel_ToolKit::isMenuBarItemChecked - Error finding menu bar widget or menu item!";

MenuItemAndStateList listOf(const std::vector<std::pair<QString, bool>>& pairs) {
    MenuItemAndStateList list;
    for (const auto& pair : pairs)
        list.append(pair.first, pair.second);
    return list;
}

std::vector<std::pair<QString, bool>> contentsOf(const MenuItemAndStateList& list) {
    std::vector<std::pair<QString, bool>> pairs;
    for (long i = 0; i < list.getSize(); ++i) {
        QString name;
        bool state = false;
        EXPECT_TRUE(list.getItemNameAndStateAt(i, &name, &state));
        pairs.emplace_back(name, state);
    }
    return pairs;
}

TEST(MenuItemAndStateListTest, KeepsPairsInOrderAndRefusesIndicesOutOfRange) {
    MenuItemAndStateList list;
    EXPECT_EQ(list.getSize(), 0);
    list.append("Undo", false);
    list.append("Paste", true);
    EXPECT_EQ(list.getSize(), 2);
    EXPECT_EQ(contentsOf(list),
              (std::vector<std::pair<QString, bool>>{{"Undo", false}, {"Paste", true}}));
    for (long index : {2L, 3L, -1L}) {
        QString name = "untouched";
        bool state = true;
        EXPECT_FALSE(list.getItemNameAndStateAt(index, &name, &state)) << index;
        EXPECT_EQ(name, "untouched");
        EXPECT_TRUE(state);
    }
    QString name = "untouched";
    bool state = true;
    EXPECT_FALSE(list.getItemNameAndStateAt(0, nullptr, &state));
    EXPECT_FALSE(list.getItemNameAndStateAt(0, &name, nullptr));
    EXPECT_EQ(name, "untouched");
    EXPECT_TRUE(state);
}

TEST(MenuItemAndStateListTest, CopiesAreDeep) {
    MenuItemAndStateList original = listOf({{"Undo", false}});
    MenuItemAndStateList copy(original);
    MenuItemAndStateList assigned;
    assigned.append("Other", true);
    assigned = original;
    original.append("Redo", true);
    copy.append("Cut", true);
    EXPECT_EQ(original.getSize(), 2);
    EXPECT_EQ(contentsOf(copy),
              (std::vector<std::pair<QString, bool>>{{"Undo", false}, {"Cut", true}}));
    EXPECT_EQ(contentsOf(assigned), (std::vector<std::pair<QString, bool>>{{"Undo", false}}));
    MenuItemAndStateList& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned.getSize(), 1);
}

struct StateCase {
    bool checked; // IsMenuBarItemChecked, else isMenuBarItemEnabled
    const char* menuBar;
    const char* path;
    const char* result; // null: the function's error text
};

class ItemStateQuery : public MenuFixture, public testing::WithParamInterface<StateCase> {};

TEST_P(ItemStateQuery, ReadsTheStateAndClosesThePopups) {
    const StateCase& c = GetParam();
    openTools();
    EscapeClosesPopups application(session);
    const QString result = c.checked ? Vel_Toolkit::IsMenuBarItemChecked(c.menuBar, c.path)
                                     : Vel_Toolkit::isMenuBarItemEnabled(c.menuBar, c.path);
    const QString expected =
        c.result ? QString::fromLatin1(c.result) : (c.checked ? kCheckedError : kEnabledError);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(session.records(), closingRecords()) << "the open menu was not clicked again";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(triggered.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    States, ItemStateQuery,
    testing::Values(StateCase{false, "Window.TestBar", "Tools.Run", "True"},
                    StateCase{false, "Window.TestBar", "Tools.Old Stuff", "False"},
                    StateCase{true, "Window.TestBar", "Tools.Toggle", "True"},
                    StateCase{true, "Window.TestBar", "Tools.Unticked", "False"},
                    StateCase{true, "Window.TestBar", "Tools.Run", "False"},
                    StateCase{false, "Window.TestBar", "Tools.Missing", nullptr},
                    StateCase{true, "Window.TestBar", "Tools.Missing", nullptr},
                    StateCase{false, "Window.NoBar", "Tools.Run", nullptr},
                    // A plain menu bar answers as the host's does.
                    StateCase{true, "Window.PlainBar", "Tools.Run", "False"},
                    StateCase{false, "Window.PlainBar", "Tools.Run", "True"},
                    StateCase{false, "Window.PlainBar", "Tools.Missing", nullptr},
                    StateCase{false, "", "Tools.Run", nullptr},
                    // The main window stands for its menu bar.
                    StateCase{false, "Window", "Tools.Run", "True"},
                    StateCase{true, "QMainWindow[0]", "Tools.Toggle", "True"}));

struct ListCase {
    const char* path;
    std::vector<std::pair<QString, bool>> items;
    bool result;
};

class EnabledStateCheck : public MenuFixture, public testing::WithParamInterface<ListCase> {};

TEST_P(EnabledStateCheck, ClosesThePopupsOnlyWhenEveryPairMatches) {
    const ListCase& c = GetParam();
    openTools();
    EscapeClosesPopups application(session);
    EXPECT_EQ(Vel_Toolkit::checkEnabledStateOfMenuBarItems(c.path, listOf(c.items)), c.result);
    if (c.result) {
        EXPECT_EQ(session.records(), closingRecords());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    } else {
        EXPECT_TRUE(session.records().empty()) << "a mismatch leaves the menus as they are";
        EXPECT_EQ(QApplication::activePopupWidget(), tools);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, EnabledStateCheck,
    testing::Values(ListCase{"TestBar.Tools", {}, true},
                    // Qt disables an action while it is hidden.
                    ListCase{
                        "TestBar.Tools", {{"Run", true}, {"Old", false}, {"Hidden", false}}, true},
                    ListCase{"TestBar", {{"Tools", true}}, true},
                    // The first mismatch decides, wherever it is.
                    ListCase{"TestBar.Tools", {{"Run", false}, {"Old", false}}, false},
                    ListCase{"TestBar.Tools", {{"Run", true}, {"Old", true}}, false},
                    ListCase{"TestBar.Tools", {{"Missing", true}}, false},
                    ListCase{"PlainBar.Tools", {{"Run", true}}, true},
                    ListCase{"PlainBar.Tools", {{"Run", false}}, false},
                    ListCase{"", {{"Run", true}}, false},
                    ListCase{"Window.Tools", {{"Run", true}, {"Old", false}}, true}));

} // namespace
