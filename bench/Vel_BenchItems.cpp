// vel_bench_items: an item named by its text in a list view over a 100,000-row model (find, the
// name engine's item reading after its widget readings), against QAbstractItemModel::match for
// the same text on the same model. The text is the last row's, so both look at every row.
// Beside it: a row of a 100,000-row tree view drawn as a table, named by its first shown column
// (the model's column 0, a key, hidden), against the same look-up in a view that hides nothing
// and shows the names in column 0.
#include "Vel_BenchReport.h"

#include "Vel_WidgetAddressing.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QListView>
#include <QStringList>
#include <QStringListModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kRows = 100000;
// Reading a row's name in its first shown column, not in column 0, costs a look at the header per
// level: next to nothing against the rows' search.
constexpr double kShownColumnMaxRatio = 1.2;

struct BenchView {
    std::unique_ptr<QWidget> window;
    QStringListModel model;
    QListView* view = nullptr;
    QString lastText;
};

BenchView& benchView() {
    static std::unique_ptr<BenchView> made;
    if (made)
        return *made;
    made = std::make_unique<BenchView>();
    QStringList rows;
    rows.reserve(kRows);
    for (int row = 0; row < kRows; ++row)
        rows.append(QStringLiteral("Row %1").arg(row));
    made->lastText = rows.back();
    made->model.setStringList(rows);
    made->window = std::make_unique<QWidget>();
    made->window->setObjectName("BenchWindow");
    auto* layout = new QVBoxLayout(made->window.get());
    made->view = new QListView(made->window.get());
    made->view->setObjectName("view");
    made->view->setModel(&made->model);
    layout->addWidget(made->view);
    made->window->show();
    QApplication::processEvents();
    return *made;
}

// Rows of a key and a name, the name in `nameColumn`; made as asked, so both views cost the same
// to fill.
class KeyedRows : public QAbstractTableModel {
public:
    explicit KeyedRows(int nameColumn) : nameColumn_(nameColumn) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        return index.column() == nameColumn_ ? QStringLiteral("Row %1").arg(index.row())
                                             : QStringLiteral("key-%1").arg(index.row());
    }

private:
    int nameColumn_;
};

struct BenchTrees {
    std::unique_ptr<QWidget> window;
    KeyedRows keyFirst{1};
    KeyedRows nameFirst{0};
    QTreeView* hidden = nullptr; // the key column hidden
    QTreeView* plain = nullptr;
};

BenchTrees& benchTrees() {
    static std::unique_ptr<BenchTrees> made;
    if (made)
        return *made;
    made = std::make_unique<BenchTrees>();
    made->window = std::make_unique<QWidget>();
    made->window->setObjectName("TreeWindow");
    auto* layout = new QVBoxLayout(made->window.get());
    const auto add = [&](const char* name, QAbstractItemModel* model) {
        auto* tree = new QTreeView(made->window.get());
        tree->setObjectName(name);
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setModel(model);
        layout->addWidget(tree);
        return tree;
    };
    made->hidden = add("hiddenKey", &made->keyFirst);
    made->hidden->setColumnHidden(0, true);
    made->plain = add("noHidden", &made->nameFirst);
    made->window->show();
    QApplication::processEvents();
    return *made;
}

void findRowIn(benchmark::State& state, QTreeView* tree) {
    const QString name = QStringLiteral("TreeWindow.") + tree->objectName() +
                         QStringLiteral(".Row %1").arg(kRows - 1);
    if (Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr).getWidget() != tree)
        state.SkipWithError("did not find the row it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr));
}

void BM_RowByShownColumn(benchmark::State& state) {
    findRowIn(state, benchTrees().hidden);
}

void BM_RowWithNoHiddenColumn(benchmark::State& state) {
    findRowIn(state, benchTrees().plain);
}

void BM_FindItem(benchmark::State& state) {
    BenchView& bench = benchView();
    const QString name = QStringLiteral("BenchWindow.view.") + bench.lastText;
    if (Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr).getWidget() != bench.view)
        state.SkipWithError("did not find the item it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::Detail::findTarget(name, nullptr, nullptr));
}

void BM_ModelMatch(benchmark::State& state) {
    BenchView& bench = benchView();
    const QModelIndex start = bench.model.index(0, 0);
    const auto match = [&] {
        return bench.model.match(start, Qt::DisplayRole, bench.lastText, 1, Qt::MatchExactly);
    };
    if (match().value(0).row() != kRows - 1)
        state.SkipWithError("match did not find the row it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(match());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    for (const auto& function :
         {std::make_pair("BM_FindItem", BM_FindItem),
          std::make_pair("BM_ModelMatch", BM_ModelMatch),
          std::make_pair("BM_RowByShownColumn", BM_RowByShownColumn),
          std::make_pair("BM_RowWithNoHiddenColumn", BM_RowWithNoHiddenColumn)}) {
        benchmark::RegisterBenchmark(function.first, function.second)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    vel_printTimeRow("item by its text in a 100,000-row list view vs QAbstractItemModel::match",
                     collector.nanoseconds("BM_FindItem"), collector.nanoseconds("BM_ModelMatch"),
                     1.5);
    vel_printTimeRow("row by its first shown column (column 0 hidden) in a 100,000-row tree view "
                     "vs the same look-up with no hidden column",
                     collector.nanoseconds("BM_RowByShownColumn"),
                     collector.nanoseconds("BM_RowWithNoHiddenColumn"), kShownColumnMaxRatio);
    return 0;
}
