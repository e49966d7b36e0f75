// Where clicks land and how the application reads them: buttons stretched by their layout, a
// double click right after a walk through a tree, a node opened while the tree still animates.
// The tree is a plain QTreeView over a model of its own, as applications build them.
#include "Vel_SampleAppTest.h"

#include "Vel_FailureReason.h"
#include "Vel_PointerOperations.h"
#include "Vel_TreeOperations.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

constexpr auto LeftButton = Vel_MouseDevice::LeftButton;

// A small fixed tree: A (b (x), c), D (e). Each node is an entry of a flat table, its
// internal id the entry's place.
class OwnTreeModel : public QAbstractItemModel {
public:
    OwnTreeModel() { nodes_ = {{"A", -1}, {"b", 0}, {"x", 1}, {"c", 0}, {"D", -1}, {"e", 4}}; }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        const int id = childAt(parent.isValid() ? static_cast<int>(parent.internalId()) : -1, row);
        return id < 0 || column != 0 ? QModelIndex() : createIndex(row, 0, quintptr(id));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        if (!child.isValid())
            return QModelIndex();
        const int parentId = nodes_.at(child.internalId()).parent;
        return parentId < 0 ? QModelIndex() : createIndex(rowOf(parentId), 0, quintptr(parentId));
    }
    int rowCount(const QModelIndex& parent) const override {
        int rows = 0;
        while (childAt(parent.isValid() ? static_cast<int>(parent.internalId()) : -1, rows) >= 0)
            ++rows;
        return rows;
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole)
            return QVariant();
        return QString::fromLatin1(nodes_.at(index.internalId()).text);
    }

private:
    struct Node {
        const char* text;
        int parent;
    };
    int childAt(int parentId, int row) const {
        for (int id = 0; id < static_cast<int>(nodes_.size()); ++id) {
            if (nodes_.at(id).parent == parentId && row-- == 0)
                return id;
        }
        return -1;
    }
    int rowOf(int id) const {
        int row = 0;
        for (int other = 0; other < id; ++other)
            row += nodes_.at(other).parent == nodes_.at(id).parent ? 1 : 0;
        return row;
    }
    std::vector<Node> nodes_;
};

// Counts the presses and double clicks that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;
    int doubleClicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
};

class ClickPlaces : public Vel_SampleAppTest {
protected:
    void SetUp() override {
        Vel_SampleAppTest::SetUp();
        own = std::make_unique<QWidget>();
        own->setObjectName("ClickWindow");
        auto* layout = new QVBoxLayout(own.get());
        box = new QCheckBox("Open files with single click");
        box->setObjectName("StretchedBox");
        radio = new QRadioButton("Single click");
        radio->setObjectName("StretchedRadio");
        tree = new QTreeView;
        tree->setObjectName("OwnTree");
        tree->setModel(&model);
        for (QWidget* widget : {static_cast<QWidget*>(box), static_cast<QWidget*>(radio)}) {
            widget->setMinimumWidth(481);
            layout->addWidget(widget);
        }
        layout->addWidget(tree);
        pad = new PressCounter;
        pad->setObjectName("Pad");
        pad->setMinimumHeight(40);
        layout->addWidget(pad);
        own->resize(520, 400);
        own->move(700, 0);
        ASSERT_TRUE(vel_showAndActivate(own.get()));
        QObject::connect(tree, &QTreeView::doubleClicked, [this] { ++doubleClicks; });
    }

    QModelIndex nodeA() const { return model.index(0, 0, QModelIndex()); }
    QModelIndex nodeB() const { return model.index(0, 0, nodeA()); }
    Rox_PointOfInterest rowOf(const QModelIndex& index) const {
        const QRect rect = tree->visualRect(index);
        return Rox_PointOfInterest(tree->viewport(), tree->viewport()->mapToGlobal(rect.center()));
    }
    bool animating() const {
        // A tree that animates shows its rows again, in place, only when the animation ends.
        struct Reader : QTreeView {
            static bool busy(const QTreeView& view) {
                return (view.*(&Reader::state))() == AnimatingState;
            }
        };
        return Reader::busy(*tree);
    }

    OwnTreeModel model;
    std::unique_ptr<QWidget> own;
    QCheckBox* box = nullptr;
    QRadioButton* radio = nullptr;
    QTreeView* tree = nullptr;
    PressCounter* pad = nullptr;
    int doubleClicks = 0;
};

std::string reason() {
    return Vel_Toolkit::lastFailureReason().toStdString();
}

TEST_F(ClickPlaces, StretchedCheckBoxesAndRadioButtonsAreClickedWhereTheyTakeClicks) {
    struct Hit : QCheckBox {
        static bool at(const QCheckBox& box, const QPoint& point) {
            return (box.*(&Hit::hitButton))(point);
        }
    };
    ASSERT_FALSE(Hit::at(*box, box->rect().center()))
        << "the layout no longer stretches the check box past its text";
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("ClickWindow.StretchedBox")) << reason();
        EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("ClickWindow.StretchedRadio")) << reason();
    });
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(radio->isChecked());
    inAutomationTask(
        [&] { EXPECT_TRUE(Vel_Toolkit::mouseLeftClick("ClickWindow.StretchedBox")) << reason(); });
    EXPECT_FALSE(box->isChecked());
}

// The walk's last press is on the expander of A.b; the double click's first press, on the row
// of A, is a press of its own: A collapses, with exactly one double click.
TEST_F(ClickPlaces, ADoubleClickRightAfterATreeWalkIsExactlyOneDoubleClick) {
    for (const bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        tree->collapseAll();
        tree->setAnimated(animated);
        doubleClicks = 0;
        inAutomationTask([&] {
            EXPECT_TRUE(Vel_Toolkit::openEachNodeInTreeHierarchy("ClickWindow.OwnTree", "A.b"))
                << reason();
            EXPECT_TRUE(Vel_Toolkit::mouseDoubleClick(rowOf(nodeA()), LeftButton)) << reason();
        });
        EXPECT_TRUE(tree->isExpanded(nodeB()));
        EXPECT_FALSE(tree->isExpanded(nodeA())) << "the double click did not toggle A";
        EXPECT_EQ(doubleClicks, 1);
    }
}

TEST_F(ClickPlaces, ANodeOpenedWhileTheTreeAnimatesItsCollapseStaysOpen) {
    tree->setAnimated(true);
    tree->expand(nodeA());
    ASSERT_TRUE(vel_waitUntil([&] { return !animating(); }));
    tree->collapse(nodeA());
    ASSERT_TRUE(animating()) << "the collapse is not animated";
    inAutomationTask(
        [&] { EXPECT_TRUE(Vel_Toolkit::openTreeNode("ClickWindow.OwnTree", "A")) << reason(); });
    ASSERT_TRUE(vel_waitUntil([&] { return !animating(); }));
    EXPECT_TRUE(tree->isExpanded(nodeA()));
}

// Two clicks a few pixels apart, at once one after the other: two presses for the application,
// no double click; a double click there is exactly one.
TEST_F(ClickPlaces, ClicksAtTwoPlacesCloseTogetherStaySeparate) {
    const QPoint first = pad->mapToGlobal(pad->rect().center());
    const QPoint next = first + QPoint(3, 0);
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseClick(Rox_PointOfInterest(pad, first), LeftButton, 1));
        EXPECT_TRUE(Vel_Toolkit::mouseClick(Rox_PointOfInterest(pad, next), LeftButton, 1));
    });
    EXPECT_EQ(pad->presses, 2);
    EXPECT_EQ(pad->doubleClicks, 0) << "the second click was read as the end of a double click";
    inAutomationTask([&] {
        EXPECT_TRUE(Vel_Toolkit::mouseDoubleClick(Rox_PointOfInterest(pad, first), LeftButton));
    });
    EXPECT_EQ(pad->doubleClicks, 1);
}

} // namespace
