// vel_bench_items: an item named by its text in a list view over a 100,000-row model (find, the
// name engine's item reading after its widget readings), against QAbstractItemModel::match for
// the same text on the same model. The text is the last row's, so both look at every row.
#include "Vel_BenchReport.h"

#include "Vel_WidgetAddressing.h"

#include <QApplication>
#include <QListView>
#include <QStringList>
#include <QStringListModel>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kRows = 100000;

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
    for (const auto& function : {std::make_pair("BM_FindItem", BM_FindItem),
                                 std::make_pair("BM_ModelMatch", BM_ModelMatch)}) {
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
    return 0;
}
