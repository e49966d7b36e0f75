#include "Vel_MenuTestFixture.h"

#include "Rox_MenuBar.h"

#include <QApplication>
#include <QCursor>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const unsigned short kEscape = 0x1B;

bool isEscapePress(const Vel_Platform::INPUT& record) {
    return record.type == Vel_Platform::VEL_INPUT_KEYBOARD && record.ki.wVk == kEscape &&
           (record.ki.dwFlags & Vel_Platform::VEL_KEYEVENTF_KEYUP) == 0;
}

size_t escapePressesIn(const Vel_RecordingSession& session) {
    size_t escapes = 0;
    for (const Vel_Platform::INPUT& record : session.records())
        escapes += isEscapePress(record) ? 1 : 0;
    return escapes;
}

QPushButton* button(const QString& objectName, const QString& text, bool enabled) {
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setEnabled(enabled);
    return b;
}

} // namespace

void MenuFixture::SetUp() {
    session.moveCursorWithRecords();
    QCursor::setPos(0, 0);
    window = std::make_unique<QMainWindow>();
    window->setObjectName("Window");
    bar = new Rox_MenuBar;
    bar->setObjectName("TestBar");
    window->setMenuBar(bar);
    tools = bar->addNamedMenu("Tools", "&Tools");
    run = addAction(tools, "Run", "Run Now");
    old = addAction(tools, "Old", "Old Stuff");
    old->setEnabled(false);
    hidden = addAction(tools, "Hidden", "Hidden Item");
    hidden->setVisible(false);
    toggle = addAction(tools, "Toggle", "Toggle");
    toggle->setCheckable(true);
    toggle->setChecked(true);
    unticked = addAction(tools, "Unticked", "Unticked");
    unticked->setCheckable(true);
    tools->addSeparator();
    more = Rox_addNamedSubMenu(tools, "More", "More Things");
    deep = addAction(more, "Deep", "Deep Item");

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* plainBar = new QMenuBar;
    plainBar->setObjectName("PlainBar");
    plainBar->addMenu("Tools")->addAction("Run");
    layout->addWidget(plainBar);
    layout->addWidget(button("Plain", "Plain", true));
    layout->addWidget(button("Off", "Off", false));
    window->setCentralWidget(central);
    window->setGeometry(100, 100, 400, 300);
    window->show();
    yields.reset();
}

void MenuFixture::TearDown() {
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

QAction* MenuFixture::addAction(QMenu* menu, const QString& objectName, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    QObject::connect(action, &QAction::triggered, window.get(), [this, objectName] {
        triggered << objectName;
        recordsAtTrigger.push_back(session.records().size());
        popupAtTrigger.push_back(QApplication::activePopupWidget() != nullptr);
    });
    return action;
}

void MenuFixture::openTools() {
    tools->popup(QPoint(150, 150));
    ASSERT_EQ(QApplication::activePopupWidget(), tools);
}

QPoint MenuFixture::centreOfAction(QWidget* owner, QAction* action) const {
    if (auto* menu = qobject_cast<QMenu*>(owner))
        return menu->mapToGlobal(menu->actionGeometry(action).center());
    auto* menuBar = qobject_cast<QMenuBar*>(owner);
    return menuBar->mapToGlobal(menuBar->actionGeometry(action).center());
}

std::vector<Vel_Platform::INPUT> MenuFixture::closingRecords(size_t escapes) {
    return vel_join(std::vector<std::vector<Vel_Platform::INPUT>>(escapes, vel_tap(kEscape)));
}

EscapeClosesPopups::EscapeClosesPopups(Vel_RecordingSession& session)
    : session_(session), escapesSeen_(escapePressesIn(session)), hook_([this] { onYield(); }) {}

void EscapeClosesPopups::onYield() {
    const size_t escapes = escapePressesIn(session_);
    if (escapes < escapesSeen_) // the session was cleared
        escapesSeen_ = 0;
    for (; escapesSeen_ < escapes; ++escapesSeen_) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}
