/*
 * Builds one top-level window of item views and small input widgets, and turns what the user does
 * in them into text lines in the main window's log. The constructor calls the build functions in
 * turn; each returns a widget without a parent, and adding it to the layout makes it the window's
 * child. The name given to a widget is repeated in its log lines, as in
 * "clicked:FileList:notes.txt", so the two must change together. The models and the lambdas live
 * no longer than the window, but the main window pointer is used on each logged event and must
 * stay valid as long as input can arrive.
 */
#include "Vel_ItemsWindow.h"

#include "Vel_SampleMainWindow.h"

#include <QAbstractTableModel>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Bounds of the spin boxes: wide enough for any value a test types.
constexpr int kRateMaximum = 100000;
constexpr double kPriceMaximum = 10000.0;
constexpr int kPriceDecimals = 2;

// EmptyCells: a small grid with a full cell, an empty one and one without any item.
constexpr int kEmptyCellsRows = 2;
constexpr int kEmptyCellsColumns = 2;

// FlatView's two columns.
constexpr int kFlatColumnCount = 2;
// Every row's value is its number times this, so a value never equals its row's number.
constexpr int kFlatValueFactor = 10;

// A flat model of its own, as programs write them rather than use a QStandardItemModel: rows
// are computed, not stored.
class FlatModel : public QAbstractTableModel {
public:
    explicit FlatModel(QObject* parent) : QAbstractTableModel(parent) {}

    // A flat model must report no rows below a valid index. If it gave the row count there too, a
    // tree view would take each row for a parent with a thousand children of its own.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : Vel_ItemsWindow::kFlatRowCount;
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kFlatColumnCount;
    }
    // Display and edit role give the same text, computed from the row: row 7 yields "row 7" in the
    // first column and "70" in the second. Other roles get an empty variant, which leaves fonts,
    // colours and alignment to the view.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        if (index.column() == 0)
            return QString("row %1").arg(index.row());
        return QString::number(index.row() * kFlatValueFactor);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? QString("Name") : QString("Value");
    }
};

// The column count comes from the headers alone, so no row may be longer than `headers`. A shorter
// row leaves cells without an item, for which item() returns null. The table owns its items; the
// table itself has no parent until a layout takes it.
QTableWidget* filledTable(const QString& objectName, const QStringList& headers,
                          const QList<QStringList>& rows) {
    auto* table = new QTableWidget(rows.size(), headers.size());
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    return table;
}

} // namespace

Vel_ItemsWindow::Vel_ItemsWindow(Vel_SampleMainWindow* mainWindow)
    : QWidget(nullptr), mainWindow_(mainWindow) {
    setObjectName("ItemsWindow");
    setWindowTitle("Items");

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildHiddenFirstTable());
    layout->addWidget(buildMovedTable());
    layout->addWidget(buildEntryTree());
    layout->addWidget(buildFileList());
    layout->addWidget(buildFlatView());
    auto* column = new QVBoxLayout;
    column->addWidget(buildSpinBoxes());
    column->addWidget(buildPercentTexts());
    column->addWidget(buildEmptyCells());
    layout->addLayout(column);

    setGeometry(kLeft, kTop, kWidth, kHeight);
}

void Vel_ItemsWindow::logCellClicks(QAbstractItemView* view, const QString& name) {
    // The index belongs to the view's own model, so for FlatView it is a proxy index and its text
    // is that of the row as shown. The two-argument arg() replaces both markers in one pass, so a
    // "%1" inside a cell's text is logged as it stands.
    connect(view, &QAbstractItemView::clicked, this, [this, name](const QModelIndex& index) {
        mainWindow_->log(QString("clicked:%1:%2").arg(name, index.data().toString()));
    });
}

QWidget* Vel_ItemsWindow::buildHiddenFirstTable() {
    auto* table =
        filledTable("HiddenFirstTable", {"Id", "Name", "Size"},
                    {{"1", "alpha.txt", "10"}, {"2", "beta.txt", "20"}, {"3", "Banking", "30"}});
    // Hiding a column does not renumber the others: a click on "alpha.txt" still arrives as row 0,
    // column 1, although it is the leftmost cell shown.
    table->setColumnHidden(0, true);
    connect(table, &QTableWidget::cellClicked, this, [this, table](int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        mainWindow_->log("clicked:HiddenFirstTable:" + (item ? item->text() : QString()));
    });
    return table;
}

QWidget* Vel_ItemsWindow::buildMovedTable() {
    auto* table = filledTable("MovedTable", {"Key", "Title"},
                              {{"k1", "First title"}, {"k2", "Second title"}});
    // The user dragged "Title" to the front: logical column 1 shows first.
    table->horizontalHeader()->moveSection(1, 0);
    // The signal carries logical columns, as item() expects them. The leftmost cell of the first
    // row is therefore reported as column 1 and logs "First title".
    connect(table, &QTableWidget::cellClicked, this, [this, table](int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        mainWindow_->log("clicked:MovedTable:" + (item ? item->text() : QString()));
    });
    return table;
}

QWidget* Vel_ItemsWindow::buildEntryTree() {
    // A view does not own its model, so the window is made the parent to free it.
    auto* model = new QStandardItemModel(0, 3, this);
    model->setHorizontalHeaderLabels({"Group", "Title", "Username"});
    const QList<QStringList> rows{{"Banking", "MyBank", "alice"}, {"Mail", "Mailbox", "bob"}};
    for (const QStringList& row : rows) {
        QList<QStandardItem*> cells;
        for (const QString& text : row)
            cells.append(new QStandardItem(text));
        model->appendRow(cells);
    }
    auto* tree = new QTreeView;
    tree->setObjectName("EntryTree");
    tree->setModel(model);
    // Without the expander column, and with the first column hidden, the tree looks like a plain
    // two-column table that starts at logical column 1.
    tree->setRootIsDecorated(false);
    tree->setColumnHidden(0, true);
    // With this policy the tree emits customContextMenuRequested instead of handling the event
    // itself; under the default policy the slot below would not run.
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this, tree](const QPoint& at) { showEntryMenu(tree, at); });
    logCellClicks(tree, "EntryTree");
    return tree;
}

// The request is logged before the menu opens and without looking at the row below the pointer, so
// a click on the empty part of the tree opens the same menu.
void Vel_ItemsWindow::showEntryMenu(QTreeView* tree, const QPoint& at) {
    mainWindow_->log("contextMenu:EntryTree");
    // Neither the menu nor its sub-menu has an object name, as most programs leave them.
    auto* menu = new QMenu(tree);
    // popup() returns at once, so the menu has to outlive this function. Closing deletes it;
    // otherwise each request would leave one more menu behind as a child of the tree.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("Copy Username");
    menu->addAction("Copy Password");
    QMenu* openWith = menu->addMenu("Open With");
    openWith->addAction("Editor");
    openWith->addAction("Viewer");
    const auto logTriggered = [this](QAction* action) {
        mainWindow_->log("triggered:" + action->text());
    };
    // The sub-menu's trigger also reaches its parent menu's signal: log it once, from the top.
    connect(menu, &QMenu::triggered, this, logTriggered);
    // For a scroll area such as the tree, the requested position is in viewport coordinates.
    // Mapping it from the tree itself would shift the menu by the header's height.
    menu->popup(tree->viewport()->mapToGlobal(at));
}

QWidget* Vel_ItemsWindow::buildFileList() {
    auto* list = new QListWidget;
    list->setObjectName("FileList");
    list->addItems({"notes.txt", "v1.2 notes", "report.final.pdf"});
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        mainWindow_->log("clicked:FileList:" + item->text());
    });
    return list;
}

QWidget* Vel_ItemsWindow::buildSpinBoxes() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rate = new QSpinBox;
    rate->setObjectName("RateSpin");
    rate->setSuffix(" KiB/s");
    rate->setRange(0, kRateMaximum);
    rate->setValue(0);
    // The signal carries the bare number: a box showing "512 KiB/s" logs "value:RateSpin:512".
    // Spin boxes track the keyboard by default, so typing 512 over the old value logs 5, 51 and
    // 512 in turn.
    connect(rate, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { mainWindow_->log(QString("value:RateSpin:%1").arg(value)); });
    auto* price = new QDoubleSpinBox;
    price->setObjectName("PriceSpin");
    price->setPrefix("$ ");
    price->setDecimals(kPriceDecimals);
    price->setRange(0.0, kPriceMaximum);
    connect(price, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double value) {
                // Fixed notation with the box's own number of decimals keeps the log in step with
                // the display: 12.5 is shown as "$ 12.50" and logged as "12.50".
                mainWindow_->log(QString("value:PriceSpin:%1").arg(value, 0, 'f', kPriceDecimals));
            });
    layout->addWidget(rate);
    layout->addWidget(price);
    return box;
}

QWidget* Vel_ItemsWindow::buildFlatView() {
    auto* proxy = new QSortFilterProxyModel(this);
    // Ownership runs in a chain: the window owns the proxy and the proxy owns the source model.
    proxy->setSourceModel(new FlatModel(proxy));
    auto* view = new QTreeView;
    view->setObjectName("FlatView");
    view->setModel(proxy);
    view->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which holds here because the
    // rows are single lines of text.
    view->setUniformRowHeights(true);
    logCellClicks(view, "FlatView");
    return view;
}

QWidget* Vel_ItemsWindow::buildPercentTexts() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // No arg() call fills the markers in, so the label shows "%1 of %2 files" literally.
    auto* label = new QLabel("%1 of %2 files");
    label->setObjectName("PercentLabel");
    // The edit does not decode percent sequences either; its text stays "a%2Fb%3Fc".
    auto* edit = new QLineEdit("a%2Fb%3Fc");
    edit->setObjectName("PercentEdit");
    layout->addWidget(label);
    layout->addWidget(edit);
    return box;
}

QWidget* Vel_ItemsWindow::buildEmptyCells() {
    auto* table = new QTableWidget(kEmptyCellsRows, kEmptyCellsColumns);
    table->setObjectName("EmptyCells");
    table->setItem(0, 0, new QTableWidgetItem("full"));
    table->setItem(0, 1, new QTableWidgetItem(""));
    // (1, 0) has no item at all; (1, 1) neither.
    connect(table, &QTableWidget::cellClicked, this, [this, table](int row, int column) {
        // Cell (0, 1) has an item with empty text, while item() returns null for the second row.
        // Both end up as "clicked:EmptyCells:" with nothing after the colon, so the log cannot
        // tell them apart.
        const QTableWidgetItem* item = table->item(row, column);
        mainWindow_->log("clicked:EmptyCells:" + (item ? item->text() : QString()));
    });
    return table;
}
