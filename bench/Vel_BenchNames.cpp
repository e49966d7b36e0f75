// vel_bench_names: name resolution (fullyResolveNameToWidget) of a deep name, a quoted button text
// and a missing name in widget trees of 1,000, 10,000 and 100,000 widgets, each against Qt's own
// look-up on the same tree: QObject::findChild by object name, and for the button text
// findChildren<QAbstractButton*>() with a text compare, and for the selector
// QLineEdit{placeholderText=x} findChildren<QLineEdit*>() with a property compare. A 60 KiB name
// is measured against ten names of a tenth of its length: linear resolution keeps that near 1.
#include "Vel_BenchReport.h"

#include "Vel_NameResolution.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Children per widget: 100,000 widgets are seven levels deep, as nested layouts make them.
constexpr int kFanOut = 5;
// One leaf in kButtonEvery is a push button with a mnemonic text.
constexpr int kButtonEvery = 7;
// One leaf in kLineEditEvery is a line edit; the one made last has the placeholder looked for.
constexpr int kLineEditEvery = 11;
const char* const kMissingName = "NoSuchWidget";
const char* const kSelectorName = "QLineEdit{placeholderText=x}";
// The long name: the root's own name over and over (each node matches the root itself), about
// 60 KiB, against ten names of a tenth of its nodes.
constexpr int kLongNameNodes = 12288;
constexpr int kShortNameParts = 10;
const int kSizes[] = {1000, 10000, 100000};

// One top-level widget holding `size` widgets in all, every one with an object name; the
// widget made last is the deepest, the button made last the one addressed by its text.
struct BenchTree {
    std::unique_ptr<QWidget> root;
    int size = 0;
    QWidget* deepest = nullptr;
    QString deepName;
    QPushButton* button = nullptr;
    QString buttonText;
    QLineEdit* field = nullptr;
};

bool isLeaf(int index, int size) {
    return static_cast<long long>(index) * kFanOut + 1 >= size;
}

QString pathOf(const QWidget* widget) {
    QStringList nodes;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        nodes.prepend(w->objectName());
    return nodes.join('.');
}

std::unique_ptr<BenchTree> buildTree(int size) {
    auto tree = std::make_unique<BenchTree>();
    tree->size = size;
    tree->root = std::make_unique<QWidget>();
    tree->root->setObjectName("Tree");
    std::vector<QWidget*> widgets(static_cast<size_t>(size));
    widgets[0] = tree->root.get();
    for (int i = 1; i < size; ++i) {
        QWidget* parent = widgets[static_cast<size_t>((i - 1) / kFanOut)];
        QWidget* widget = nullptr;
        if (isLeaf(i, size) && i % kButtonEvery == 0) {
            auto* button = new QPushButton(QString("&Button %1").arg(i), parent);
            tree->button = button;
            tree->buttonText = QString("'Button %1'").arg(i);
            widget = button;
        } else if (isLeaf(i, size) && i % kLineEditEvery == 0) {
            auto* field = new QLineEdit(parent);
            field->setPlaceholderText(QString("field %1").arg(i));
            tree->field = field;
            widget = field;
        } else {
            widget = new QWidget(parent);
        }
        widget->setObjectName(QString("w%1").arg(i));
        widgets[static_cast<size_t>(i)] = widget;
    }
    tree->deepest = widgets.back();
    tree->deepName = pathOf(tree->deepest);
    tree->field->setPlaceholderText("x");
    // Selectors name visible widgets only.
    tree->root->show();
    return tree;
}

// Only one tree lives at a time: resolution walks every top-level widget of the application.
BenchTree& treeOf(int size) {
    static std::unique_ptr<BenchTree> current;
    if (!current || current->size != size) {
        current.reset();
        current = buildTree(size);
    }
    return *current;
}

void expect(benchmark::State& state, const QObject* found, const QObject* wanted) {
    if (found != wanted)
        state.SkipWithError("did not find the widget it should");
}

void BM_ResolveDeep(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(tree.deepName), tree.deepest);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(tree.deepName));
}

void BM_FindChildDeep(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = tree.deepest->objectName();
    expect(state, tree.root->findChild<QWidget*>(name), tree.deepest);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.root->findChild<QWidget*>(name));
}

void BM_ResolveQuoted(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(tree.buttonText), tree.button);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(tree.buttonText));
}

// Qt's own look-up of a button by its text: every button below the tree, their texts compared.
QAbstractButton* findButtonByText(const QWidget* root, const QString& text) {
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void BM_FindButtonsQuoted(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString text = tree.button->text();
    expect(state, findButtonByText(tree.root.get(), text), tree.button);
    for (auto _ : state)
        benchmark::DoNotOptimize(findButtonByText(tree.root.get(), text));
}

void BM_ResolveMissing(benchmark::State& state) {
    treeOf(static_cast<int>(state.range(0)));
    const QString name = kMissingName;
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(name), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
}

void BM_FindChildMissing(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = kMissingName;
    expect(state, tree.root->findChild<QWidget*>(name), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.root->findChild<QWidget*>(name));
}

void BM_ResolveSelector(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = kSelectorName;
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(name), tree.field);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
}

QLineEdit* findFieldByPlaceholder(const QWidget* root, const QString& text) {
    for (QLineEdit* field : root->findChildren<QLineEdit*>())
        if (field->property("placeholderText").toString() == text)
            return field;
    return nullptr;
}

void BM_FindChildrenSelector(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString text = QStringLiteral("x");
    expect(state, findFieldByPlaceholder(tree.root.get(), text), tree.field);
    for (auto _ : state)
        benchmark::DoNotOptimize(findFieldByPlaceholder(tree.root.get(), text));
}

QString repeatedName(int nodes) {
    QStringList parts;
    for (int i = 0; i < nodes; ++i)
        parts.append(QStringLiteral("Tree"));
    return parts.join('.');
}

void BM_ResolveLongName(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = repeatedName(kLongNameNodes);
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(name), tree.root.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
}

void BM_ResolveTenShortNames(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = repeatedName(kLongNameNodes / kShortNameParts);
    expect(state, Vel_Toolkit::fullyResolveNameToWidget(name), tree.root.get());
    for (auto _ : state) {
        for (int i = 0; i < kShortNameParts; ++i)
            benchmark::DoNotOptimize(Vel_Toolkit::fullyResolveNameToWidget(name));
    }
}

// What every resolution pays before its first node: Qt's list of all top-level widgets, which
// Qt builds by looking at every widget of the application.
void BM_TopLevelWidgets(benchmark::State& state) {
    treeOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(QApplication::topLevelWidgets());
}

// Qt's own look-up of an object name anywhere in the application: every top-level widget, then
// findChild below it. Not a target's peer: it shows what resolution itself adds.
QWidget* findInApplication(const QString& name) {
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->objectName() == name)
            return topLevel;
        if (QWidget* found = topLevel->findChild<QWidget*>(name))
            return found;
    }
    return nullptr;
}

void BM_QtApplicationDeep(benchmark::State& state) {
    BenchTree& tree = treeOf(static_cast<int>(state.range(0)));
    const QString name = tree.deepest->objectName();
    expect(state, findInApplication(name), tree.deepest);
    for (auto _ : state)
        benchmark::DoNotOptimize(findInApplication(name));
}

void BM_QtApplicationMissing(benchmark::State& state) {
    treeOf(static_cast<int>(state.range(0)));
    const QString name = kMissingName;
    for (auto _ : state)
        benchmark::DoNotOptimize(findInApplication(name));
}

struct Pair {
    const char* label;
    const char* ours;
    const char* peer;
    double maxRatio;
};

const Pair kPairs[] = {
    {"deep name", "BM_ResolveDeep", "BM_FindChildDeep", 1.5},
    {"quoted button text", "BM_ResolveQuoted", "BM_FindButtonsQuoted", 1.5},
    {"missing name", "BM_ResolveMissing", "BM_FindChildMissing", 1.5},
    {"selector QLineEdit{placeholderText=x}", "BM_ResolveSelector", "BM_FindChildrenSelector", 1.5},
    {"60 KiB name vs ten 6 KiB names", "BM_ResolveLongName", "BM_ResolveTenShortNames", 1.5},
    {"deep name vs topLevelWidgets+findChild", "BM_ResolveDeep", "BM_QtApplicationDeep", 0},
    {"missing vs topLevelWidgets+findChild", "BM_ResolveMissing", "BM_QtApplicationMissing", 0},
};

void registerBenchmarks() {
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> functions[] = {
        {"BM_ResolveDeep", BM_ResolveDeep},
        {"BM_FindChildDeep", BM_FindChildDeep},
        {"BM_ResolveQuoted", BM_ResolveQuoted},
        {"BM_FindButtonsQuoted", BM_FindButtonsQuoted},
        {"BM_ResolveMissing", BM_ResolveMissing},
        {"BM_FindChildMissing", BM_FindChildMissing},
        {"BM_ResolveSelector", BM_ResolveSelector},
        {"BM_FindChildrenSelector", BM_FindChildrenSelector},
        {"BM_ResolveLongName", BM_ResolveLongName},
        {"BM_ResolveTenShortNames", BM_ResolveTenShortNames},
        {"BM_TopLevelWidgets", BM_TopLevelWidgets},
        {"BM_QtApplicationDeep", BM_QtApplicationDeep},
        {"BM_QtApplicationMissing", BM_QtApplicationMissing},
    };
    // Size outermost, so that each tree is built once.
    for (int size : kSizes) {
        for (const auto& function : functions) {
            benchmark::RegisterBenchmark(function.first, function.second)
                ->Arg(size)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    registerBenchmarks();
    Vel_BenchCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    for (int size : kSizes) {
        for (const Pair& pair : kPairs) {
            const std::string suffix = "/" + std::to_string(size);
            char figure[128];
            std::snprintf(figure, sizeof(figure), "resolve %s, %d widgets", pair.label, size);
            vel_printTimeRow(figure, collector.nanoseconds(pair.ours + suffix),
                             collector.nanoseconds(pair.peer + suffix), pair.maxRatio);
        }
    }
    for (int size : kSizes) {
        std::fprintf(stderr, "QApplication::topLevelWidgets() with %d widgets: %s\n", size,
                     vel_formatNanoseconds(
                         collector.nanoseconds("BM_TopLevelWidgets/" + std::to_string(size)))
                         .c_str());
    }
    return 0;
}
