// vel_bench_inspector: naming every widget of a 2,000-widget window (the inspector's tree, each
// name found and checked by both look-ups) against resolving each of those names once with
// fullyResolveNameToWidget, the work of a script that addresses every widget once. And the
// inspector's tree of a window with a 1,000-row list and a 1,000-row table of 3 columns (every
// row and cell named and checked) against finding each of those items once through its model:
// QAbstractItemModel::match for each row's text, the header's column for each cell. And the tree
// of a flat 1,000-row model behind a sort proxy in a tree view, written as programs write them
// (rowCount ignores its parent), against the same finds through its model; beside it, the size
// and depth of the reply the socket would carry.
#include "Vel_BenchApplication.h"
#include "Vel_BenchReport.h"

#include "Vel_Inspector.h"
#include "Vel_NameResolution.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 100;
constexpr int kWidgetsPerRow = 20;
// One row in kNamesakeEvery shares its object name with the others like it.
constexpr int kNamesakeEvery = 2;
// Finding and checking a name may cost this many resolutions of it.
constexpr double kMaxRatio = 10;
// The views of the item window: rows of the list and of the table, the table's columns.
constexpr int kViewRows = 1000;
constexpr int kTableColumns = 3;
// Naming and checking every item (two look-ups, each walking the window's widgets before the
// rows) may cost this many finds through the model.
constexpr double kMaxItemRatio = 5;
// The flat model's columns.
constexpr int kFlatColumns = 2;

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

// A list of kViewRows rows and a table of kViewRows rows: ids, titles that repeat, owners.
std::unique_ptr<QWidget> buildItemWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Items");
    auto* layout = new QVBoxLayout(window.get());
    auto* list = new QListWidget;
    list->setObjectName("list");
    for (int row = 0; row < kViewRows; ++row)
        list->addItem(QString("Clip %1").arg(row));
    layout->addWidget(list);
    auto* table = new QTableWidget(kViewRows, kTableColumns);
    table->setObjectName("table");
    table->setHorizontalHeaderLabels({"Id", "Title", "Owner"});
    for (int row = 0; row < kViewRows; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        table->setItem(row, 1, new QTableWidgetItem(QString("Entry %1").arg(row % 10)));
        table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("me")));
    }
    layout->addWidget(table);
    return window;
}

// A flat model as many programs write it: rowCount and columnCount ignore their parent, so
// QAbstractTableModel::index gives every row's own index again below it. A view asks
// hasChildren, which a table model answers with false below any row.
class FlatModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = QModelIndex()) const override { return kViewRows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return kFlatColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return QVariant();
        return index.column() == 0 ? QString("Torrent %1").arg(index.row())
                                   : QString::number(index.row());
    }
};

std::unique_ptr<QWidget> buildFlatWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("Flat");
    auto* layout = new QVBoxLayout(window.get());
    auto* proxy = new QSortFilterProxyModel(window.get());
    proxy->setSourceModel(new FlatModel);
    proxy->sourceModel()->setParent(proxy);
    auto* view = new QTreeView;
    view->setObjectName("transfers");
    view->setRootIsDecorated(false);
    view->setModel(proxy);
    layout->addWidget(view);
    return window;
}

// One window on the screen at a time: the tree the inspector names is the whole application's.
// Scene::None closes it, before the application goes.
enum class Scene { None, Widgets, Items, Flat };

QWidget* show(Scene scene) {
    static std::unique_ptr<QWidget> window;
    static Scene shown = Scene::None;
    if (shown != scene) {
        window.reset();
        if (scene != Scene::None) {
            window = scene == Scene::Widgets ? buildWindow()
                     : scene == Scene::Items ? buildItemWindow()
                                             : buildFlatWindow();
            vel_benchActivate(*window);
            vel_benchLetSettle(200);
        }
        shown = scene;
    }
    return window.get();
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

// The named items of the tree, every level.
int countNamedItems(const QList<Vel_Toolkit::Vel_WidgetTreeNode>& tree) {
    int named = 0;
    std::function<void(const QList<Vel_Toolkit::Vel_InspectedItem>&)> items =
        [&](const auto& level) {
            for (const auto& item : level) {
                named += item.name.isNull() ? 0 : 1;
                items(item.children);
            }
        };
    std::function<void(const Vel_Toolkit::Vel_WidgetTreeNode&)> walk = [&](const auto& node) {
        items(node.items);
        for (const auto& child : node.children)
            walk(child);
    };
    for (const auto& node : tree)
        walk(node);
    return named;
}

void BM_NameEveryWidget(benchmark::State& state) {
    show(Scene::Widgets);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::widgetTree());
}

void BM_ResolveEveryName(benchmark::State& state) {
    show(Scene::Widgets);
    const QStringList names = namesOf(Vel_Toolkit::widgetTree());
    for (auto _ : state) {
        for (const QString& name : names)
            benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
    }
}

void BM_InspectItems(benchmark::State& state) {
    show(Scene::Items);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::widgetTree());
}

// Each list row and table row found by its text in its model, each cell's column by its header.
void BM_MatchEveryItem(benchmark::State& state) {
    QWidget* window = show(Scene::Items);
    QAbstractItemModel* list = window->findChild<QListWidget*>("list")->model();
    QAbstractItemModel* table = window->findChild<QTableWidget*>("table")->model();
    std::vector<std::pair<QAbstractItemModel*, QString>> rows;
    QStringList headers;
    for (int row = 0; row < kViewRows; ++row) {
        rows.emplace_back(list, list->index(row, 0).data().toString());
        rows.emplace_back(table, table->index(row, 0).data().toString());
    }
    for (int column = 0; column < kTableColumns; ++column)
        headers << table->headerData(column, Qt::Horizontal).toString();
    for (auto _ : state) {
        int found = 0;
        for (const auto& [model, text] : rows) {
            const QModelIndexList match =
                model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            found += match.size();
            if (model != table || match.isEmpty())
                continue;
            for (const QString& header : headers) {
                for (int column = 0; column < kTableColumns; ++column) {
                    if (model->headerData(column, Qt::Horizontal).toString() == header) {
                        benchmark::DoNotOptimize(match.first().siblingAtColumn(column));
                        ++found;
                        break;
                    }
                }
            }
        }
        if (found != kViewRows * (2 + kTableColumns))
            state.SkipWithError("match did not find every item");
    }
}

void BM_InspectFlatModel(benchmark::State& state) {
    show(Scene::Flat);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::widgetTree());
}

// Each row of the flat model found by its text, through the proxy the view shows.
void BM_MatchFlatRows(benchmark::State& state) {
    QWidget* window = show(Scene::Flat);
    QAbstractItemModel* model = window->findChild<QTreeView*>("transfers")->model();
    QStringList texts;
    for (int row = 0; row < kViewRows; ++row)
        texts << model->index(row, 0).data().toString();
    for (auto _ : state) {
        int found = 0;
        for (const QString& text : texts)
            found +=
                model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly).size();
        if (found != kViewRows)
            state.SkipWithError("match did not find every row");
    }
}

// How deep the data nests: each map or list one level.
int nesting(const QVariant& value) {
    int deepest = 0;
    if (value.userType() == QMetaType::QVariantList) {
        for (const QVariant& element : value.toList())
            deepest = std::max(deepest, nesting(element));
        return deepest + 1;
    }
    if (value.userType() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            deepest = std::max(deepest, nesting(it.value()));
        return deepest + 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    for (const auto& function : {std::make_pair("BM_NameEveryWidget", BM_NameEveryWidget),
                                 std::make_pair("BM_ResolveEveryName", BM_ResolveEveryName),
                                 std::make_pair("BM_InspectItems", BM_InspectItems),
                                 std::make_pair("BM_MatchEveryItem", BM_MatchEveryItem),
                                 std::make_pair("BM_InspectFlatModel", BM_InspectFlatModel),
                                 std::make_pair("BM_MatchFlatRows", BM_MatchFlatRows)}) {
        benchmark::RegisterBenchmark(function.first, function.second)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    }
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const int widgets = countWidgets(show(Scene::Widgets));
    const int names = namesOf(Vel_Toolkit::widgetTree()).size();
    char figure[160];
    std::snprintf(figure, sizeof(figure), "name every widget of %d (%d named)", widgets, names);
    vel_printTimeRow(figure, collector.nanoseconds("BM_NameEveryWidget"),
                     collector.nanoseconds("BM_ResolveEveryName"), kMaxRatio);
    std::fprintf(stderr, "naming every widget of a %d-widget window: %s\n", widgets,
                 vel_formatNanoseconds(collector.nanoseconds("BM_NameEveryWidget")).c_str());

    show(Scene::Items);
    std::snprintf(figure, sizeof(figure),
                  "name the items of a %d-row list and table (%d named) vs model match", kViewRows,
                  countNamedItems(Vel_Toolkit::widgetTree()));
    vel_printTimeRow(figure, collector.nanoseconds("BM_InspectItems"),
                     collector.nanoseconds("BM_MatchEveryItem"), kMaxItemRatio);

    show(Scene::Flat);
    const QVariant reply = Vel_Toolkit::widgetTreeData();
    const QByteArray json = QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact);
    std::snprintf(figure, sizeof(figure),
                  "name the rows of a flat %d-row model in a tree view (%d named) vs model match",
                  kViewRows, countNamedItems(Vel_Toolkit::widgetTree()));
    vel_printTimeRow(figure, collector.nanoseconds("BM_InspectFlatModel"),
                     collector.nanoseconds("BM_MatchFlatRows"), kMaxItemRatio);
    std::fprintf(stderr, "the flat model's tree: %lld bytes of JSON, nested %d deep, in %s\n",
                 static_cast<long long>(json.size()), nesting(reply),
                 vel_formatNanoseconds(collector.nanoseconds("BM_InspectFlatModel")).c_str());
    show(Scene::None);
    return 0;
}
