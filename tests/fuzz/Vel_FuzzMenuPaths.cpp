// Fuzz target: menu paths through subMenuBarSelect and the menu state queries, on the sample
// application's menus. The recording backend stands in for the display, and the menu stand-in
// of the fault-injection tests plays clicks and Escapes on the application, so that menu walks
// end as they do on a real display.
#include "Vel_FuzzSupport.h"

#include "Rox_ActionMatching.h"
#include "Vel_MenuStandIn.h"

#include "Vel_MenuItemState.h"
#include "Vel_Menus.h"
#include "Vel_SampleHost.h"
#include "Vel_SampleMainWindow.h"

#include "Rox_MenuBar.h"

#include <QAction>
#include <QApplication>

namespace {

const QString kMenuBar = QStringLiteral("MainWindow.MenuBar");
const QString kEnabledError = QStringLiteral(
    "Vel_ToolKit::isMenuBarItemEnabled - Error finding menu bar widget or menu item!");
const QString kCheckedError = QStringLiteral(
    "Vel_ToolKit::isMenuBarItemChecked - Error finding menu bar widget or menu item!");

struct Fixture {
    Vel_SampleHost host;
    Vel_SampleMainWindow window;
    Fixture() {
        window.move(0, 0);
        window.show();
    }
};

Fixture* fixture = nullptr;

QStringList triggeredActions() {
    QStringList triggered;
    for (const QString& event : fixture->window.events()) {
        if (event.startsWith("triggered:"))
            triggered << event.mid(10);
    }
    return triggered;
}

QAction* itemByPath(const QString& path) {
    auto* bar = qobject_cast<Rox_MenuBar*>(fixture->window.hostMenuBar());
    return bar ? bar->getItemByPath(path) : nullptr;
}

void checkSubMenuBarSelect(const QString& path) {
    const int code = Vel_Toolkit::subMenuBarSelect(path);
    VEL_FUZZ_CHECK(code == 0 || code == -1 || code == -2 || code == -3);
    VEL_FUZZ_CHECK(!QApplication::activePopupWidget());
    const QStringList triggered = triggeredActions();
    VEL_FUZZ_CHECK(triggered.size() <= 1);
    if (code != 0)
        VEL_FUZZ_CHECK(triggered.isEmpty());
    if (!triggered.isEmpty()) {
        // What was triggered is what the last item names: an action text (with or without its
        // mnemonic marker) or object name.
        const QString last = path.section(QChar('.'), -1, -1);
        QAction* action = fixture->window.findChild<QAction*>(triggered.first());
        VEL_FUZZ_CHECK(action);
        VEL_FUZZ_CHECK(action->text().toLower() == last.toLower() ||
                       Rox_ActionMatching::textWithoutMnemonic(action->text()).toLower() ==
                           last.toLower() ||
                       action->objectName() == last);
    }
}

void checkStateQuery(const QString& path, bool checked) {
    const QString answer = checked ? Vel_Toolkit::IsMenuBarItemChecked(kMenuBar, path)
                                   : Vel_Toolkit::isMenuBarItemEnabled(kMenuBar, path);
    VEL_FUZZ_CHECK(!QApplication::activePopupWidget());
    QAction* action = itemByPath(path);
    if (answer == (checked ? kCheckedError : kEnabledError)) {
        VEL_FUZZ_CHECK(!action);
        return;
    }
    VEL_FUZZ_CHECK(action);
    const bool state = checked ? action->isChecked() : action->isEnabled();
    VEL_FUZZ_CHECK(answer == (state ? "True" : "False"));
}

// The path names the menu; the items come from the rest of the input, each with its state.
void checkEnabledStates(const QString& path, const QString& itemText) {
    Vel_Toolkit::MenuItemAndStateList items;
    for (const QString& item : itemText.split(QChar(',')))
        items.append(item.mid(1), item.startsWith(QChar('+')));
    const bool allMatch = Vel_Toolkit::checkEnabledStateOfMenuBarItems(path, items);
    if (allMatch)
        VEL_FUZZ_CHECK(!QApplication::activePopupWidget());
    vel_closeAllPopups();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vel_fuzzSetUp(argc, argv);
    fixture = new Fixture;
    vel_fuzzBackend().setObserver(vel_playOnMenuStandIn);
    QCoreApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<int>(size - 1));
    vel_closeAllPopups();
    fixture->window.clearEvents();
    vel_fuzzReset();
    switch (data[0] % 4) {
    case 0:
        checkSubMenuBarSelect(text);
        break;
    case 1:
        checkStateQuery(text, false);
        break;
    case 2:
        checkStateQuery(text, true);
        break;
    default:
        checkEnabledStates("MainWindow.MenuBar." + text.section(QChar('|'), 0, 0),
                           text.section(QChar('|'), 1));
        break;
    }
    VEL_FUZZ_CHECK(vel_fuzzReports() == 0);
    return 0;
}
