// Fuzz target: hierarchy names through parseHierarchyNode, fullyResolveNameToWidget and find on
// the fixed widget tree of the sample application plus a window of awkward names.
#include "Vel_FuzzSupport.h"

#include "Rox_NameEngine.h"
#include "Rox_WindowOrder.h"

#include "Vel_HierarchyNames.h"
#include "Vel_NameResolution.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"
#include "Vel_WidgetAddressing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kReserved = QStringLiteral("ShotlistDirtyIndicator_internal");

QPushButton* addButton(QLayout* layout, const QString& objectName, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    layout->addWidget(button);
    return button;
}

// Names that the toolkit must take apart correctly: quotes, mnemonics, duplicates at several
// depths, a chain of one name, an empty object name, non-ASCII text.
QWidget* buildAwkwardWindow() {
    auto* window = new QWidget;
    window->setObjectName("Awkward");
    auto* layout = new QVBoxLayout(window);
    addButton(layout, "'Quoted'", "&Quoted");
    addButton(layout, "Same", "&&Twice &Marked");
    addButton(layout, "", "&");
    addButton(layout, QString::fromUtf8("Ünïcödé"), QString::fromUtf8("&中文"));
    QWidget* parent = window;
    for (int depth = 0; depth < 6; ++depth) {
        auto* child = new QWidget(parent);
        child->setObjectName(depth % 2 ? "a" : "Same");
        parent = child;
    }
    auto* hidden = addButton(layout, "Hidden", "&Hidden");
    hidden->hide();
    window->show();
    return window;
}

struct Fixture {
    Vel_SampleHost host;
    Vel_SampleMainWindow window;
    QWidget* awkward = nullptr;
    Fixture() {
        window.show();
        awkward = buildAwkwardWindow();
    }
};

Fixture* fixture = nullptr;

QString lastNode(const QString& name) {
    return name.section(QChar('.'), -1, -1);
}

bool holdsEmptyNode(const QString& name) {
    return name.startsWith(QChar('.')) || name.endsWith(QChar('.')) || name.contains("..");
}

QString buttonLabel(const QWidget* widget) {
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button)
        return QString();
    QString text = button->text();
    if (text.startsWith(QChar('&')))
        text.remove(0, 1);
    return QChar('\'') + text + QChar('\'');
}

void checkParse(const QString& name) {
    QString node = QStringLiteral("untouched");
    QString rest = QStringLiteral("untouched");
    const bool parsed = Vel_Toolkit::parseHierarchyNode(name, node, rest);
    if (name.isEmpty()) {
        VEL_FUZZ_CHECK(!parsed && node == "untouched" && rest == "untouched");
        return;
    }
    VEL_FUZZ_CHECK(parsed);
    VEL_FUZZ_CHECK(!node.contains(QChar('.')));
    VEL_FUZZ_CHECK(name.startsWith(node));
    if (!name.contains(QChar('.'))) {
        VEL_FUZZ_CHECK(node == name && rest.isEmpty() && !rest.isNull());
    } else if (node.isEmpty()) {
        VEL_FUZZ_CHECK(rest == name);
    } else {
        VEL_FUZZ_CHECK(rest == name.mid(node.size() + 1));
    }
}

void checkResolve(const QString& name) {
    QWidget* widget = Vel_Toolkit::fullyResolveNameToWidget(name);
    if (name == kReserved) {
        VEL_FUZZ_CHECK(widget && !widget->isVisible());
        VEL_FUZZ_CHECK(widget == Vel_Toolkit::fullyResolveNameToWidget(name));
        return;
    }
    if (!widget)
        return;
    VEL_FUZZ_CHECK(QApplication::allWidgets().contains(widget));
    if (name.isEmpty()) {
        // The first window of the order that name resolution searches.
        VEL_FUZZ_CHECK(widget == Rox_WindowOrder::topLevelWidgets().value(0));
        return;
    }
    VEL_FUZZ_CHECK(!holdsEmptyNode(name));
    // What was found answers to the last node, by object name or by quoted button text, or is
    // a visible widget of the class a selector node names.
    const QString node = lastNode(name);
    if (widget->objectName() == node || buttonLabel(widget) == node)
        return;
    Rox_NameEngine::Selector selector;
    VEL_FUZZ_CHECK(Rox_NameEngine::readSelector(node, selector, nullptr));
    VEL_FUZZ_CHECK(widget->isVisible());
    VEL_FUZZ_CHECK(selector.className.isEmpty() || widget->inherits(selector.className));
}

void checkFind(const QString& name) {
    for (QWidget* start : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&fixture->window),
                           fixture->awkward}) {
        const Rox_PointOfInterest poi = Vel_Toolkit::find(name, start);
        if (QWidget* widget = poi.getWidget()) {
            VEL_FUZZ_CHECK(QApplication::allWidgets().contains(widget));
            VEL_FUZZ_CHECK(widget->testAttribute(Qt::WA_WState_Visible));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vel_fuzzSetUp(argc, argv);
    fixture = new Fixture;
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // First byte odd: the rest is UTF-16, so that every code unit can occur; else UTF-8.
    QString name;
    if (size > 0 && (data[0] & 1))
        name = vel_fuzzUtf16(data, size, 1);
    else if (size > 0)
        name =
            QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    checkParse(name);
    checkResolve(name);
    checkFind(name);
    // The null name is a case of its own (it resolves to the first top-level widget).
    if (size == 0)
        checkResolve(QString());
    return 0;
}
