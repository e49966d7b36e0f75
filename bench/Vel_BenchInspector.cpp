// vel_bench_inspector: naming every widget of a 2,000-widget window (the inspector's tree, each
// name found and checked by both look-ups) against resolving each of those names once with
// fullyResolveNameToWidget, the work of a script that addresses every widget once.
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_Inspector.h"
#include "Vel_NameResolution.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRows = 100;
constexpr int kWidgetsPerRow = 20;
// One row in kNamesakeEvery shares its object name with the others like it.
constexpr int kNamesakeEvery = 2;
// Finding and checking a name may cost this many resolutions of it.
constexpr double kMaxRatio = 10;

// A window of kRows rows of kWidgetsPerRow widgets each: line edits, buttons with mnemonic texts,
// labels without names, and nested panels whose children repeat the same names in every row.
std::unique_ptr<QWidget> buildWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Inspected");
    auto* layout = new QVBoxLayout(window.get());
    for (int r = 0; r < kRows; ++r) {
        auto* row = new QWidget;
        row->setObjectName(r % kNamesakeEvery == 0 ? QString("row") : QString("row%1").arg(r));
        layout->addWidget(row);
        auto* panel = new QWidget(row);
        panel->setObjectName("panel");
        for (int w = 2; w < kWidgetsPerRow; ++w) {
            QWidget* parent = w % 3 == 0 ? panel : row;
            QWidget* widget = nullptr;
            switch (w % 4) {
            case 0:
                widget = new QLineEdit(parent);
                widget->setObjectName("edit");
                break;
            case 1:
                widget = new QPushButton(w % 2 ? "&OK" : "&Cancel", parent);
                break;
            case 2:
                widget = new QLabel("label", parent);
                break;
            default:
                widget = new QPushButton(QString("Button &%1").arg(w), parent);
                break;
            }
        }
    }
    return window;
}

int countWidgets(const QWidget* window) {
    return 1 + window->findChildren<QWidget*>().size();
}

QStringList namesOf(const QList<Vel_Toolkit::Vel_WidgetTreeNode>& tree) {
    QStringList names;
    std::function<void(const Vel_Toolkit::Vel_WidgetTreeNode&)> walk = [&](const auto& node) {
        if (!node.hierarchyName.isNull())
            names << node.hierarchyName;
        for (const auto& child : node.children)
            walk(child);
    };
    for (const auto& node : tree)
        walk(node);
    return names;
}

void BM_NameEveryWidget(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::widgetTree());
}

void BM_ResolveEveryName(benchmark::State& state) {
    const QStringList names = namesOf(Vel_Toolkit::widgetTree());
    for (auto _ : state) {
        for (const QString& name : names)
            benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window = buildWindow();
    vel_benchActivate(*window);
    vel_benchLetSettle(200);
    const QStringList names = namesOf(Vel_Toolkit::widgetTree());
    for (auto* function : {&BM_NameEveryWidget, &BM_ResolveEveryName}) {
        benchmark::RegisterBenchmark(function == &BM_NameEveryWidget ? "BM_NameEveryWidget"
                                                                     : "BM_ResolveEveryName",
                                     function)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    char figure[160];
    std::snprintf(figure, sizeof(figure), "name every widget of %d (%d named)",
                  countWidgets(window.get()), int(names.size()));
    vel_printTimeRow(figure, collector.nanoseconds("BM_NameEveryWidget"),
                     collector.nanoseconds("BM_ResolveEveryName"), kMaxRatio);
    std::fprintf(stderr, "naming every widget of a %d-widget window: %s\n",
                 countWidgets(window.get()),
                 vel_formatNanoseconds(collector.nanoseconds("BM_NameEveryWidget")).c_str());
    return 0;
}
